# A file compressed as Debian ships documents: gzip -9, with no name or time
# stamp inside, so that the same file always gives the same bytes.
#   cmake -DFROM=<file> -DTO=<file.gz> -P gzip.cmake
execute_process(COMMAND gzip -9 -n -c ${FROM} OUTPUT_FILE ${TO} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${TO})
  message(FATAL_ERROR "gzip could not compress ${FROM}")
endif()

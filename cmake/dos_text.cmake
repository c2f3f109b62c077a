# A text as DOS keeps it: code page 437, every line ended by CR LF.
#   cmake -DFROM=<UTF-8 text> -DTO=<DOS text> -P dos_text.cmake
execute_process(COMMAND iconv -f UTF-8 -t CP437 ${FROM}
  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${FROM} does not go into code page 437")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TO} "${text}")

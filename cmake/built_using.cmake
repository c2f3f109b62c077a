# The Debian source package and version of the C library linked into the
# program, as a Built-Using field names it ("musl (= 1.2.3-1)"), written to TO;
# empty where dpkg does not know the package (a musl of another origin).
#   cmake -DPACKAGE=<binary package> -DTO=<file> -P built_using.cmake
execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})" ${PACKAGE}
  OUTPUT_VARIABLE field RESULT_VARIABLE failed ERROR_QUIET)
if(failed)
  set(field "")
endif()
file(WRITE ${TO} "${field}")

# cmake -DCOMPILER=c++ -DSOURCE=file -DINCLUDES=dir|dir... -DOUT=dir -P compile_author_forms.cmake
# Compiles SOURCE as a plug-in is compiled, every warning an error, at -O0 and at -O2, and prints how
# many forms it covers (the value of korvaneFormsCovered in the code compiled).
string(REPLACE "|" ";" includes "${INCLUDES}")
set(flags -std=c++20 -fPIC -Wall -Wextra -Werror)
foreach(dir IN LISTS includes)
  list(APPEND flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${OUT}")
set(covered "")
foreach(level -O0 -O2)
  set(assembly "${OUT}/author_forms${level}.s")
  execute_process(COMMAND "${COMPILER}" ${flags} ${level} -S "${SOURCE}" -o "${assembly}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the forms do not compile clean at ${level}:\n${output}")
  endif()
  file(READ "${assembly}" code)
  if(NOT code MATCHES "korvaneFormsCovered:[ \t\r\n]+\\.(long|int)[ \t]+([0-9]+)")
    message(FATAL_ERROR "no count of forms in the code compiled at ${level}")
  endif()
  set(covered "${CMAKE_MATCH_2}")
endforeach()
message("forms covered: ${covered}, each at -O0 and -O2 with -Wall -Wextra -Werror")

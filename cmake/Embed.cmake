# kx_embed_files(<target> <function> <name> <file> [<name> <file> ...])
#
# Builds the files into <target> as byte arrays and generates
# `void <function>()`, which registers each under its name in the platform's
# registry of built-in data. The owning library calls the function from its
# start-up registration, so no static initialiser decides the order.
function(kx_embed_files target function)
  set(pairs ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp)
  set(files "")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${function}.cmake)
  set(body "set(pairs \"${pairs}\")\n")
  string(APPEND body "set(out \"${out}\")\n")
  string(APPEND body [=[
set(src "// Generated from the embedded files; do not edit.\n#include \"platform/Embedded.h\"\n\n")
set(regs "")
set(index 0)
list(LENGTH pairs n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET pairs ${i} name)
  list(GET pairs ${j} path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND src "static const unsigned char kData${index}[] = {${bytes}0x00};\n")
  string(APPEND regs "  vt::registerEmbedded(\"${name}\", kData${index}, ${size});\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND src "\nvoid ${function}()\n{\n${regs}}\n")
file(WRITE "${out}.tmp" "${src}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${out}.tmp" "${out}")
]=])
  string(APPEND body "")
  file(WRITE ${script} "set(function ${function})\n${body}")
  list(LENGTH pairs n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 1 ${last} 2)
    list(GET pairs ${i} path)
    list(APPEND files ${path})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Embedding data for ${function}")
  target_sources(${target} PRIVATE ${out})
endfunction()

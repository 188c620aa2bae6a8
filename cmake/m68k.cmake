# The GNU tools for the 68000 and the two code models of C built for it. The run-time library,
# the C tests and the C example are built with them, through custom commands.
#
#   m68k_compile(<object> <source> <model> [flags...])
#       compiles a C or assembly source for a code model (abs or pcrel) into <object>.

find_program(M68K_GCC m68k-linux-gnu-gcc)
find_program(M68K_AR m68k-linux-gnu-ar)
find_program(M68K_LD m68k-linux-gnu-ld)
foreach(tool M68K_GCC M68K_AR M68K_LD)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool}: the GNU tools for the 68000 were not found (m68k-linux-gnu-gcc, "
      "-ar, -ld). ./setup.sh installs them (gcc-m68k-linux-gnu, binutils-m68k-linux-gnu); "
      "-DROM68_RUNTIME=OFF builds the programs without the 68000 run-time library and C tests.")
  endif()
endforeach()
# qemu-m68k runs the C tests; a missing one makes those tests fail with a message, not vanish.
find_program(QEMU_M68K qemu-m68k)

# The two code models: absolute (calls and data through 32-bit addresses) and PC-relative
# (code references PC-relative, data through the base register a5 once linked by romlink).
# a5 is reserved in both, so C links beside legacy small-data modules.
set(M68K_MODELS abs pcrel)
set(M68K_FLAGS_abs -m68000 -O2 -fno-pic -ffixed-a5)
set(M68K_FLAGS_pcrel -m68000 -O2 -mpcrel -ffixed-a5)
# The matching elf2obj option and run-time library (lib<name>.a for GNU ld, <name>.lib for romlink).
set(M68K_ELF2OBJ_abs)
set(M68K_ELF2OBJ_pcrel --pcrel)
set(M68K_RUNTIME_abs c68)
set(M68K_RUNTIME_pcrel c68pc)
# Where the run-time library for romlink lies: beside the programs, as after an install.
set(M68K_LIB_DIR ${CMAKE_BINARY_DIR}/lib)

function(m68k_compile object source model)
  get_filename_component(dir ${object} DIRECTORY)
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${M68K_GCC} ${M68K_FLAGS_${model}} -Wall -Wextra ${ARGN} -MD -MF ${object}.d
            -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "m68k ${model}: ${object}"
    VERBATIM)
endfunction()

# m68k_library(<library.lib> <model> <objects...>): a library for romlink from ELF objects of one
# folder. elf2obj converts each object beside it, topo orders the modules so that the linker's
# single pass over the library finds every one, and shelf builds the library from that list
# (in the objects' folder, then copied where <library.lib> names it).
function(m68k_library library model)
  set(objects ${ARGN})
  list(GET objects 0 first)
  get_filename_component(dir ${first} DIRECTORY)
  get_filename_component(name ${library} NAME_WE)
  set(modules)
  foreach(object ${objects})
    get_filename_component(stem ${object} NAME_WE)
    string(APPEND modules "${stem}.r\n")
  endforeach()
  file(GENERATE OUTPUT ${dir}/${name}.in CONTENT "${modules}")
  set(copy)
  if(NOT library STREQUAL "${dir}/${name}.lib")
    set(copy COMMAND ${CMAKE_COMMAND} -E copy ${dir}/${name}.lib ${library})
  endif()
  get_filename_component(library_dir ${library} DIRECTORY)
  add_custom_command(OUTPUT ${library}
    COMMAND $<TARGET_FILE:elf2obj> ${M68K_ELF2OBJ_${model}} ${objects}
    COMMAND $<TARGET_FILE:topo> ${name}.in ${name}.lst
    COMMAND ${CMAKE_COMMAND} -E rm -f ${name}.lib
    COMMAND $<TARGET_FILE:shelf> ${name} -f ${name}.lst
    COMMAND ${CMAKE_COMMAND} -E make_directory ${library_dir}
    ${copy}
    DEPENDS elf2obj topo shelf ${objects} ${dir}/${name}.in
    WORKING_DIRECTORY ${dir}
    COMMENT "elf2obj, topo, shelf ${model}: ${library}"
    VERBATIM)
endfunction()

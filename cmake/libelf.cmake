# libelf (elfutils) for the programs that read or write ELF files. Provides the imported
# target rom68::libelf; stops the configuration with a clear message when it is missing.
if(TARGET rom68::libelf)
  return()
endif()

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(ROM68_LIBELF QUIET IMPORTED_TARGET GLOBAL libelf)
endif()

if(ROM68_LIBELF_FOUND)
  add_library(rom68::libelf ALIAS PkgConfig::ROM68_LIBELF)
else()
  find_path(ROM68_LIBELF_INCLUDE libelf.h PATH_SUFFIXES libelf)
  find_library(ROM68_LIBELF_LIBRARY elf)
  if(NOT ROM68_LIBELF_INCLUDE OR NOT ROM68_LIBELF_LIBRARY)
    message(FATAL_ERROR
      "libelf (elfutils) was not found: the programs that read and write ELF files need it. "
      "On Debian run ./setup.sh or apt-get install libelf-dev.")
  endif()
  add_library(rom68_libelf INTERFACE)
  target_include_directories(rom68_libelf INTERFACE ${ROM68_LIBELF_INCLUDE})
  target_link_libraries(rom68_libelf INTERFACE ${ROM68_LIBELF_LIBRARY})
  add_library(rom68::libelf ALIAS rom68_libelf)
endif()

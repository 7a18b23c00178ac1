# CLI11 (the console report's options) and nlohmann-json (its JSON output) are
# header-only. A native build finds Debian's packages; a cross build (mingw-w64)
# takes the same headers through a folder of its own that holds just these two,
# as the host's include folder would bring in the host's C library.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(CLI11 CONFIG REQUIRED GLOBAL)
  find_package(nlohmann_json 3 REQUIRED GLOBAL)
  return()
endif()

set(_kopf_ordner ${CMAKE_BINARY_DIR}/kopfbibliotheken)
file(MAKE_DIRECTORY ${_kopf_ordner})
foreach(_paar "CLI11::CLI11;CLI/CLI.hpp;CLI" "nlohmann_json::nlohmann_json;nlohmann/json.hpp;nlohmann")
  list(GET _paar 0 _ziel)
  list(GET _paar 1 _kopf)
  list(GET _paar 2 _ordner)
  find_path(_gefunden_${_ordner} ${_kopf} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(CREATE_LINK ${_gefunden_${_ordner}}/${_ordner} ${_kopf_ordner}/${_ordner} SYMBOLIC)
  add_library(${_ziel} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${_ziel} SYSTEM INTERFACE ${_kopf_ordner})
endforeach()

# The Windows programs carry resources (the editor's icon, dist/windows/).
enable_language(RC)

# What a Windows build takes from the Linux system it is cross-built on:
# Debian ships xxHash and nlohmann's JSON for Linux only, but both are
# headers that any compiler can use. Their headers are copied into the build
# folder (never the Linux include folder itself, whose C library headers would
# shadow mingw's) and given the targets the Linux build gets from pkg-config
# and from the package's CMake files.
find_path(ULV_HOST_XXHASH_DIR xxhash.h NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(ULV_HOST_JSON_DIR nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(ulv_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(COPY ${ULV_HOST_XXHASH_DIR}/xxhash.h ${ULV_HOST_JSON_DIR}/nlohmann DESTINATION ${ulv_host_headers})

# xxHash compiled once from its header, as libxxhash is built.
file(WRITE ${ulv_host_headers}/xxhash.cpp "#define XXH_STATIC_LINKING_ONLY\n#define XXH_IMPLEMENTATION\n#include \"xxhash.h\"\n")
add_library(ulv_xxhash STATIC ${ulv_host_headers}/xxhash.cpp)
target_include_directories(ulv_xxhash SYSTEM PUBLIC ${ulv_host_headers})
add_library(PkgConfig::XXHASH ALIAS ulv_xxhash)

set(ulv_json_config ${CMAKE_BINARY_DIR}/host-cmake/nlohmann_json)
file(WRITE ${ulv_json_config}/nlohmann_jsonConfig.cmake
  "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
  "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
  "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${ulv_host_headers}\")\n"
  "endif()\n")
# The version is the Linux package's, from its own version file.
find_file(ULV_HOST_JSON_VERSION nlohmann_jsonConfigVersion.cmake
          PATH_SUFFIXES share/cmake/nlohmann_json lib/cmake/nlohmann_json NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${ULV_HOST_JSON_VERSION} DESTINATION ${ulv_json_config})
set(nlohmann_json_DIR ${ulv_json_config} CACHE PATH "" FORCE)

# nlohmann/json is header-only. The cross build must not search the host's /usr/include as a
# whole, so it sees only the nlohmann folder, through a link in the build tree. Included by every
# directory whose code reads JSON; the first defines the target.
if(NOT TARGET qm_json)
  add_library(qm_json INTERFACE)
  if(WIN32)
    find_path(QM_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
              NO_DEFAULT_PATH REQUIRED)
    set(json_include "${CMAKE_BINARY_DIR}/nlohmann-include")
    file(MAKE_DIRECTORY "${json_include}")
    file(CREATE_LINK "${QM_NLOHMANN_INCLUDE}/nlohmann" "${json_include}/nlohmann" SYMBOLIC)
    target_include_directories(qm_json SYSTEM INTERFACE "${json_include}")
  else()
    find_package(nlohmann_json 3.10 REQUIRED)
    target_link_libraries(qm_json INTERFACE nlohmann_json::nlohmann_json)
  endif()
endif()

# The GUI stack both windows use: Dear ImGui with its GLFW and OpenGL 3 backends, GLFW, OpenGL,
# and stb_image_write. On Linux from Debian's packages; for Windows compiled from the Debian
# source packages that scripts/install-deps unpacks.
if(TARGET qm_gui_deps)
  return()
endif()

add_library(qm_gui_deps INTERFACE)
if(WIN32)
  set(imgui_src "${QUILLMOOR_DEPS}/src/imgui")
  set(glfw_src "${QUILLMOOR_DEPS}/src/glfw")
  if(NOT EXISTS "${imgui_src}/imgui.cpp" OR NOT EXISTS "${glfw_src}/CMakeLists.txt")
    message(FATAL_ERROR "Dear ImGui or GLFW sources missing in ${QUILLMOOR_DEPS}/src: run scripts/install-deps")
  endif()
  set(GLFW_BUILD_DOCS OFF CACHE BOOL "" FORCE)
  set(GLFW_BUILD_TESTS OFF CACHE BOOL "" FORCE)
  set(GLFW_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
  set(GLFW_INSTALL OFF CACHE BOOL "" FORCE)
  add_subdirectory("${glfw_src}" "${CMAKE_BINARY_DIR}/glfw" EXCLUDE_FROM_ALL)
  add_library(qm_imgui STATIC
    ${imgui_src}/imgui.cpp ${imgui_src}/imgui_draw.cpp ${imgui_src}/imgui_tables.cpp
    ${imgui_src}/imgui_widgets.cpp ${imgui_src}/imgui_demo.cpp
    ${imgui_src}/misc/cpp/imgui_stdlib.cpp
    ${imgui_src}/backends/imgui_impl_glfw.cpp ${imgui_src}/backends/imgui_impl_opengl3.cpp)
  # The same include layout as Debian's package: <imgui.h>, <imgui_stdlib.h>, <imgui_impl_glfw.h>.
  target_include_directories(qm_imgui SYSTEM PUBLIC ${imgui_src} ${imgui_src}/misc/cpp
                             ${imgui_src}/backends)
  target_link_libraries(qm_imgui PUBLIC glfw opengl32)
  target_link_libraries(qm_gui_deps INTERFACE qm_imgui glfw opengl32)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
  find_package(glfw3 REQUIRED)
  find_package(OpenGL REQUIRED)
  target_include_directories(qm_gui_deps SYSTEM INTERFACE /usr/include/imgui
                             /usr/include/imgui/backends)
  target_link_libraries(qm_gui_deps INTERFACE PkgConfig::IMGUI glfw OpenGL::GL ${CMAKE_DL_LIBS})
endif()
# stb_image_write is header-only; src/ui compiles its implementation once, privately.
target_include_directories(qm_gui_deps SYSTEM INTERFACE /usr/include/stb)

# quillmoor_add_subdirs(): adds every direct subfolder that has a CMakeLists.txt, so that each
# area can keep its own tests without editing a shared list.
function(quillmoor_add_subdirs)
  file(GLOB entries LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT entries)
  foreach(entry ${entries})
    if(IS_DIRECTORY "${entry}" AND EXISTS "${entry}/CMakeLists.txt")
      add_subdirectory("${entry}")
    endif()
  endforeach()
endfunction()

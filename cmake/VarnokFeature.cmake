# A feature folder builds two static libraries:
#   varnok_<name>     the logic layer (Qt Core, never Qt Widgets)
#   varnok_<name>_ui  the windows in <name>/ui (only when that folder has sources)
# Sources are picked up from the folder, so adding a file needs no list edit.
function(varnok_feature name)
  cmake_parse_arguments(F "" "" "DEPENDS;UI_DEPENDS" ${ARGN})
  file(GLOB logic_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(varnok_${name} STATIC ${logic_sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(varnok_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(varnok_${name} PUBLIC Qt6::Core ${F_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY VARNOK_LIBRARIES varnok_${name})

  file(GLOB ui_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.qrc)
  if(ui_sources)
    add_library(varnok_${name}_ui STATIC ${ui_sources})
    target_link_libraries(varnok_${name}_ui PUBLIC varnok_${name} Qt6::Widgets ${F_UI_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY VARNOK_LIBRARIES varnok_${name}_ui)
  endif()
endfunction()

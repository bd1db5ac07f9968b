# Win16Layers.cmake - writes what the include check (scripts/check-layers.py)
# reads: every target of the build with its sources, the libraries it
# links, the rooms (folders of platform/) whose headers are its own and,
# for a platform library, its layer.
# The link lines themselves are the table of what may include what.
#
#   win16_write_layers(<file>)   at the end of the top-level CMakeLists

function(win16_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    win16_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(win16_write_layers file)
  win16_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(text "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    set(fields)
    foreach(prop SOURCES INTERFACE_SOURCES LINK_LIBRARIES
                 INTERFACE_LINK_LIBRARIES WIN16_ROOMS WIN16_LAYER)
      get_target_property(value ${t} ${prop})
      if(value MATCHES "-NOTFOUND$")
        set(value "")
      endif()
      list(JOIN value "|" value)
      string(APPEND text "${t}\t${prop}\t${value}\n")
    endforeach()
    string(APPEND text "${t}\tSOURCE_DIR\t${dir}\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

# Win16Resources.cmake - compiles a resource script into a program.
#
#   win16_add_resources(TARGET <target> SCRIPT <file.rc> [SYSTEM]
#                       [DEPENDS <files>...])
#
# Runs win16rc on the script (a path relative to the calling directory)
# and adds the generated <name>_res.cpp (<name>_<target>_res.cpp when the
# directory compiles that script for another target already) to the target, whose tables
# register themselves from a static initializer. Use it on executables or
# OBJECT libraries: from a static library the linker would drop the
# registration. Headers named by #include "..." lines are found at
# configure time and rebuild the resources when they change. SYSTEM makes
# them the window system's own (found with instance 0 only).

function(win16_add_resources)
  cmake_parse_arguments(RES "SYSTEM" "TARGET;SCRIPT" "DEPENDS" ${ARGN})
  if(NOT RES_TARGET OR NOT RES_SCRIPT)
    message(FATAL_ERROR "win16_add_resources: TARGET and SCRIPT are required")
  endif()
  if(RES_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR
            "win16_add_resources: unknown arguments ${RES_UNPARSED_ARGUMENTS}")
  endif()

  get_filename_component(script ${RES_SCRIPT} ABSOLUTE
                         BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(script_dir ${script} DIRECTORY)
  get_filename_component(script_name ${script} NAME_WE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${script_name}_res.cpp)
  # A second target of this directory with the same script gets its own
  # copy: one output with two rules would be built twice at once.
  get_property(taken DIRECTORY PROPERTY WIN16_RESOURCE_OUTPUTS)
  if(output IN_LIST taken)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${script_name}_${RES_TARGET}_res.cpp)
  endif()
  set_property(DIRECTORY APPEND PROPERTY WIN16_RESOURCE_OUTPUTS ${output})

  # Headers the script includes; a new #include line reconfigures.
  set(headers)
  file(STRINGS ${script} include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS include_lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1"
                         header "${line}")
    get_filename_component(header ${header} ABSOLUTE BASE_DIR ${script_dir})
    if(EXISTS ${header})
      list(APPEND headers ${header})
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})

  set(flags)
  if(RES_SYSTEM)
    set(flags --system)
  endif()

  set(extra)
  foreach(dep IN LISTS RES_DEPENDS)
    get_filename_component(dep ${dep} ABSOLUTE
                           BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND extra ${dep})
  endforeach()

  add_custom_command(
    OUTPUT ${output}
    COMMAND win16rc ${flags} ${script} ${output}
    DEPENDS ${script} win16rc ${headers} ${extra}
    COMMENT "Compiling resource script ${script_name}.rc"
    VERBATIM)
  target_sources(${RES_TARGET} PRIVATE ${output})
  target_include_directories(${RES_TARGET} PRIVATE
                             ${PROJECT_SOURCE_DIR}/platform/include
                             ${PROJECT_SOURCE_DIR}/platform/internal)
endfunction()

# Build helpers shared by every deliverable.
#
# Sources are found by globbing each deliverable's folder, so a new file joins its
# library without a change here. Headers that a deliverable shares with others live
# in include/ (the system's shared declarations) or platform/include/ (our Win32).

# The includes every target sees.
set(KR_COMMON_INCLUDES
  ${CMAKE_SOURCE_DIR}/include
  ${CMAKE_SOURCE_DIR}/platform/include
  ${CMAKE_SOURCE_DIR}/platform/ole/include
  ${KR_GENERATED_DIR}/include)

# kr_sources(<var> <folder>...): every .cpp/.c below the folders.
function(kr_sources out)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# kr_library(<name> SHARED|STATIC [DIRS d...] [LINKS l...])
# A library from the sources below DIRS (default: the current folder). A library
# with no sources yet still builds: an empty translation unit stands in.
function(kr_library name kind)
  cmake_parse_arguments(A "" "" "DIRS;LINKS" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS .)
  endif()
  kr_sources(srcs ${A_DIRS})
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// ${name} has no sources yet\n")
    endif()
    set(srcs ${stub})
  endif()
  add_library(${name} ${kind} ${srcs})
  target_include_directories(${name} PUBLIC ${KR_COMMON_INCLUDES}
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(A_LINKS)
    target_link_libraries(${name} PUBLIC ${A_LINKS})
  endif()
  # kro_constants.h is generated; whoever may include it waits for it.
  add_dependencies(${name} kro_constants_header)
endfunction()

# kr_program(<name> [DIRS d...] [LINKS l...]): a program in the program folder.
function(kr_program name)
  cmake_parse_arguments(A "" "" "DIRS;LINKS" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS .)
  endif()
  kr_sources(srcs ${A_DIRS})
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${KR_COMMON_INCLUDES} ${CMAKE_CURRENT_SOURCE_DIR})
  if(A_LINKS)
    target_link_libraries(${name} PRIVATE ${A_LINKS})
  endif()
  add_dependencies(${name} kro_constants_header)
endfunction()

# kr_resources(<target> <script.rc> [NAME module] [INCLUDES dir...] [DEPENDS file...])
# Compiles a module's resource script with krrc and links the table into the target,
# where it registers itself under the module's name when the module loads. The name
# defaults to the target's file name in upper case without "lib" ("KORVELIN",
# "OSTREL"). The script sees the shared includes and the style and key constants;
# DEPENDS names files the build makes before the script is compiled (drawn icons).
function(kr_resources target script)
  cmake_parse_arguments(A "" "NAME" "INCLUDES;DEPENDS" ${ARGN})
  get_filename_component(script_abs ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(script_dir ${script_abs} DIRECTORY)
  if(NOT A_NAME)
    get_target_property(A_NAME ${target} OUTPUT_NAME)
    if(NOT A_NAME)
      set(A_NAME ${target})
    endif()
    string(REGEX REPLACE "^lib" "" A_NAME ${A_NAME})
    string(TOUPPER ${A_NAME} A_NAME)
  endif()
  get_filename_component(stem ${script_abs} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_rc.cpp)
  set(includes)
  foreach(dir ${script_dir} ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR} ${A_INCLUDES} ${KR_COMMON_INCLUDES})
    list(APPEND includes -I ${dir})
  endforeach()
  set(pre ${CMAKE_SOURCE_DIR}/platform/include/win)
  add_custom_command(OUTPUT ${out}
    COMMAND krrc --module ${A_NAME} -o ${out} --depfile ${out}.d ${includes}
      --preinclude ${pre}/styles.h --preinclude ${pre}/keys.h ${script_abs}
    DEPENDS krrc ${script_abs} ${A_DEPENDS} kro_constants_header
    DEPFILE ${out}.d
    COMMENT "Compiling the resources of ${A_NAME}")
  target_sources(${target} PRIVATE ${out})
endfunction()

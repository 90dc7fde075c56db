# The core is built as layers, one static library each: base < store, engine < codegen < the
# runs (collect, affiliate, publish), with sites, ui and app above. A layer's sources see the
# project only through an include folder of their own that holds its folder and what it may use
# below, so an upward include does not compile; and each layer is linked once more into a
# shared library that must leave no symbol undefined, so an upward call does not link.

# veltro_layer(NAME SOURCES files... SEES folders-or-files... LINKS targets...)
function(veltro_layer name)
    cmake_parse_arguments(LAYER "" "" "SOURCES;SEES;LINKS" ${ARGN})
    veltro_layer_view(${name} ${name} ${LAYER_SEES})
    add_library(veltro_${name} STATIC ${LAYER_SOURCES})
    target_include_directories(veltro_${name} PRIVATE ${CMAKE_BINARY_DIR}/layers/${name})
    target_link_libraries(veltro_${name} PUBLIC ${LAYER_LINKS})
    # The sanitizers' runtime is linked into programs only, so a sanitized shared library
    # leaves its symbols undefined: the fuzzing build has no closures.
    if(NOT VELTRO_FUZZ)
        veltro_closure(veltro_${name})
    endif()
endfunction()

# The include folder of a layer: links to the folders and single headers it may use.
function(veltro_layer_view name)
    set(view ${CMAKE_BINARY_DIR}/layers/${name})
    file(REMOVE_RECURSE ${view})
    file(MAKE_DIRECTORY ${view})
    foreach(item ${ARGN})
        get_filename_component(folder ${item} DIRECTORY)
        if(folder)
            file(MAKE_DIRECTORY ${view}/${folder})
        endif()
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${item} ${view}/${item} SYMBOLIC)
    endforeach()
endfunction()

# The whole of a layer's library with what it links, as a shared library (TARGET_closure) that
# may leave nothing undefined. Extra arguments go to add_library (EXCLUDE_FROM_ALL).
function(veltro_closure target)
    add_library(${target}_closure SHARED ${ARGN} ${CMAKE_SOURCE_DIR}/cmake/Closure.cpp)
    target_link_libraries(${target}_closure PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
    target_link_options(${target}_closure PRIVATE -Wl,--no-undefined)
endfunction()

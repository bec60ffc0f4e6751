# Settings of the browser build that the game's library needs as well; included by the root
# CMakeLists.txt once SDL2 and SDL2_image are found.

# SDL2_image's package, built static only, names no target without the suffix.
if(NOT TARGET SDL2_image::SDL2_image)
    add_library(SDL2_image::SDL2_image INTERFACE IMPORTED)
    set_target_properties(SDL2_image::SDL2_image PROPERTIES
        INTERFACE_LINK_LIBRARIES SDL2_image::SDL2_image-static)
endif()

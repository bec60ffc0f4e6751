# Settings of the browser build that the game's library and the lab need as well; included by
# the root CMakeLists.txt once SDL2 and SDL2_image are found.

# SDL2_image's package, built static only, names no target without the suffix.
if(NOT TARGET SDL2_image::SDL2_image)
    add_library(SDL2_image::SDL2_image INTERFACE IMPORTED)
    set_target_properties(SDL2_image::SDL2_image PROPERTIES
        INTERFACE_LINK_LIBRARIES SDL2_image::SDL2_image-static)
endif()

# Dear ImGui, built from Debian's source package into the same prefix as SDL2 (scripts/
# web-setup.sh): the core, its std::string inputs and its SDL2 backend, all that the lab's
# imgui is on the desktop. (Its SDL_Renderer backend is built too, and left unused: the lab
# paints its panel itself.)
get_filename_component(web_prefix "${SDL2_DIR}/../../.." ABSOLUTE)
add_library(imgui STATIC IMPORTED)
set_target_properties(imgui PROPERTIES
    IMPORTED_LOCATION ${web_prefix}/lib/libimgui.a
    INTERFACE_INCLUDE_DIRECTORIES "${web_prefix}/include/imgui;${web_prefix}/include/imgui/backends"
    INTERFACE_LINK_LIBRARIES SDL2::SDL2)

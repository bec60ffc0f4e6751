# Where `cmake --install` and the .deb put everything, as Debian lays out a game: the tools in
# bin; the game's binary in libexec/platform-test, started by a launcher in games from its data
# folder, share/platform-test, which holds the sprite sheet, the levels and the docs; the man
# pages in share/man (written from each tool's --help); the bash completions in
# share/bash-completion/completions (written from the same). Other parts of
# the project add their own install() rules below.
include(GNUInstallDirs)
set(PLATFORM_DATA_DIR ${CMAKE_INSTALL_DATADIR}/platform-test)
set(PLATFORM_GAMES_DIR games)
set(PLATFORM_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/platform-test)

# The tools look for the sheet in the data folder relative to their own binary, so that an
# installed tree works wherever it is unpacked.
file(RELATIVE_PATH PLATFORM_DATA_FROM_TOOLS /${CMAKE_INSTALL_BINDIR} /${PLATFORM_DATA_DIR})
target_compile_definitions(tools-common PRIVATE
    PLATFORM_DATA_FROM_TOOLS="${PLATFORM_DATA_FROM_TOOLS}/")

# The tools installed, each with the line its man page's NAME gives it.
set(PLATFORM_TOOLS platform-replay platform-lab platform-solve platform-check platform-sweep)
set(platform-replay_NAME "play a key script on Platform Test!'s level without a window, each frame as CSV")
set(platform-lab_NAME "play Platform Test! live, recorded, with rewind, re-recording and a level editor")
set(platform-solve_NAME "find the fewest frames to a goal in Platform Test!, proven")
set(platform-check_NAME "check Platform Test!'s movement and collision on random and exhaustive inputs")
set(platform-sweep_NAME "the fewest frames to goals and the checked properties of Platform Test! for each value of a movement parameter")
install(TARGETS ${PLATFORM_TOOLS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Each tool's man page and bash completion, written at build time from the --help its option
# table prints, so that they never drift from it; each is written under a temporary name and
# renamed once complete. The game, which has no command line, has a page of its own.
find_program(HELP2MAN help2man REQUIRED)
set(PLATFORM_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(PLATFORM_COMPLETION_DIR ${CMAKE_BINARY_DIR}/bash-completion)
set(generated)
foreach(tool ${PLATFORM_TOOLS})
    set(page ${PLATFORM_MAN_DIR}/${tool}.1)
    set(completion ${PLATFORM_COMPLETION_DIR}/${tool})
    add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PLATFORM_MAN_DIR}
        COMMAND ${HELP2MAN} --no-info --section=1 --name=${${tool}_NAME} --output=${page}.tmp
                $<TARGET_FILE:${tool}>
        COMMAND ${CMAKE_COMMAND} -E rename ${page}.tmp ${page}
        DEPENDS ${tool}
        COMMENT "Writing the man page of ${tool}"
        VERBATIM)
    add_custom_command(OUTPUT ${completion}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PLATFORM_COMPLETION_DIR}
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/bash-completion.sh ${tool} $<TARGET_FILE:${tool}>
                ${completion}
        DEPENDS ${tool} ${CMAKE_CURRENT_LIST_DIR}/bash-completion.sh
        COMMENT "Writing the bash completion of ${tool}"
        VERBATIM)
    list(APPEND generated ${page} ${completion})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/platform-test.6.in ${PLATFORM_MAN_DIR}/platform-test.6
    @ONLY)
install(FILES ${PLATFORM_MAN_DIR}/platform-test.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
add_custom_target(man-pages-and-completions ALL DEPENDS ${generated})

install(TARGETS platform-test RUNTIME DESTINATION ${PLATFORM_GAME_DIR})
file(RELATIVE_PATH PLATFORM_DATA_FROM_GAMES /${PLATFORM_GAMES_DIR} /${PLATFORM_DATA_DIR})
file(RELATIVE_PATH PLATFORM_GAME_FROM_GAMES /${PLATFORM_GAMES_DIR} /${PLATFORM_GAME_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/platform-test.sh.in
    ${CMAKE_BINARY_DIR}/launcher/platform-test @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/platform-test DESTINATION ${PLATFORM_GAMES_DIR})

install(DIRECTORY textures levels docs DESTINATION ${PLATFORM_DATA_DIR})
install(FILES README.md DESTINATION ${PLATFORM_DATA_DIR})
# The Tiled extension, which the user links into Tiled's extensions folder (docs/tiled.md):
# Tiled reads no system-wide one.
install(FILES tiled/platform-test.js DESTINATION ${PLATFORM_DATA_DIR}/tiled)

# cpack -G DEB: a .deb of the same tree under /usr, its dependencies Debian's packages of the
# libraries the binaries load, as dpkg-shlibdeps finds them.
set(CPACK_PACKAGE_NAME platform-test)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "2-D platform game with a replay tool, a lab, a solver and a property checker")
set(CPACK_PACKAGE_CONTACT "Platform Test! developers <platform-test@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# Where `cmake --install` and the .deb put everything, as Debian lays out a game: the tools in
# bin; the game's binary in libexec/platform-test, started by a launcher in games from its data
# folder, share/platform-test, which holds the sprite sheet, the levels and the docs; the man
# pages in share/man; the bash completions in share/bash-completion/completions. Other parts of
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

install(TARGETS platform-replay platform-lab platform-solve platform-check
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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

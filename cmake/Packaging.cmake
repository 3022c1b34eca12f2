# What an installed brimora brings besides its executable: the menu entry
# and AppStream metadata, icons at the theme's sizes, the manual page in
# English and Portuguese, bash completion, and the licence and changelog.
# `cpack` in the build folder makes the Debian package of all of it.
include(GNUInstallDirs)

set(BRIMORA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/brimora)
set(BRIMORA_APP_ID com.kelvanto.Brimora)
set(generated ${PROJECT_BINARY_DIR}/share)
# A package wants 755 folders whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS brimora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/${BRIMORA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/${BRIMORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/src/window/assets/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME brimora.svg)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${BRIMORA_DOC_DIR})

# Compressed as Debian's policy asks: the best level, no name or time stamp.
function(brimora_gzip input output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9nc ${input} > ${output} DEPENDS ${input} VERBATIM)
endfunction()

set(package_files)
brimora_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${generated}/changelog.gz)
list(APPEND package_files ${generated}/changelog.gz)
install(FILES ${generated}/changelog.gz DESTINATION ${BRIMORA_DOC_DIR})

# The completion script is the command table's own, so it cannot fall
# behind the commands.
add_custom_command(OUTPUT ${generated}/brimora.bash
                   COMMAND brimora --completion bash > ${generated}/brimora.bash
                   DEPENDS brimora VERBATIM)
list(APPEND package_files ${generated}/brimora.bash)
install(FILES ${generated}/brimora.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME brimora)

# Icons and the manual page need a converter each (scripts/setup-deps.sh
# installs both); without them the build still makes the program.
find_program(BRIMORA_RSVG_CONVERT rsvg-convert)
find_program(BRIMORA_GO_MD2MAN go-md2man)

if(BRIMORA_RSVG_CONVERT)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${generated}/icons/${size}x${size}/brimora.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
                       COMMAND ${BRIMORA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
                               ${PROJECT_SOURCE_DIR}/src/window/assets/icon.svg
                       DEPENDS ${PROJECT_SOURCE_DIR}/src/window/assets/icon.svg VERBATIM)
    list(APPEND package_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert not found (librsvg2-bin): no PNG icons")
endif()

if(BRIMORA_GO_MD2MAN)
  foreach(page brimora.1 brimora.pt_BR.1)
    set(VERSION ${PROJECT_VERSION})
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.md ${generated}/man/${page}.md @ONLY)
    add_custom_command(OUTPUT ${generated}/man/${page}
                       COMMAND ${BRIMORA_GO_MD2MAN} -in ${generated}/man/${page}.md -out ${generated}/man/${page}
                       DEPENDS ${generated}/man/${page}.md VERBATIM)
    brimora_gzip(${generated}/man/${page} ${generated}/man/${page}.gz)
    list(APPEND package_files ${generated}/man/${page}.gz)
  endforeach()
  install(FILES ${generated}/man/brimora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${generated}/man/brimora.pt_BR.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/pt_BR/man1
          RENAME brimora.1.gz)
else()
  message(WARNING "go-md2man not found: no manual page")
endif()

add_custom_target(package_files ALL DEPENDS ${package_files})

# `make package` builds everything before `cpack`; cpack itself only
# gathers what was built.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brimora)
set(CPACK_PACKAGE_VENDOR "Kelvanto")
set(CPACK_PACKAGE_CONTACT "Kelvanto <suporte@kelvanto.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "paint shop's price-list converter (Kelvanto - Brimora)")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/strip.cmake)
# The libraries the executable links come from dpkg-shlibdeps, with their
# versions; what no linker sees is named here: the fonts the window was
# designed with and Qt's Portuguese texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core, qt6-translations-l10n")
# libpq is loaded only when a server database is opened, and the program
# then names the package to install when it is missing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpq5")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
include(CPack)

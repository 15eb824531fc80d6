# Installing on Linux like any desktop program: the program in a folder of its own (it saves the
# page beside itself, so that folder must be one the user can write: a per-user prefix such as
# ~/.local), a link to it in bin/, a desktop entry, an icon and AppStream metadata.
# `cmake --install` records every file it puts in place in install_manifest.txt, the link
# included, so that uninstalling removes exactly what was installed. Every rule belongs to the
# component "bidquill", so that a test can install into a prefix of its own with
# `--component bidquill`, which keeps its manifest apart (install_manifest_bidquill.txt).

set(BIDQUILL_APP_ID org.bidquill.Bidquill)

install(TARGETS bidquill RUNTIME DESTINATION lib/bidquill COMPONENT bidquill)

# The link is made in the build tree and installed as a link, so that it is recorded like the
# other files.
set(bidquill_link ${CMAKE_CURRENT_BINARY_DIR}/install-link/bidquill)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/install-link)
file(CREATE_LINK ../lib/bidquill/bidquill ${bidquill_link} SYMBOLIC)
install(FILES ${bidquill_link} DESTINATION bin COMPONENT bidquill)

install(FILES data/${BIDQUILL_APP_ID}.desktop DESTINATION share/applications COMPONENT bidquill)
install(FILES data/${BIDQUILL_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT bidquill)
install(FILES data/${BIDQUILL_APP_ID}.metainfo.xml DESTINATION share/metainfo COMPONENT bidquill)

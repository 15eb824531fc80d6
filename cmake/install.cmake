# Installing on Linux like any desktop program: the program in a folder of its own (it saves the
# page beside itself, so that folder must be one the user can write: a per-user prefix such as
# ~/.local), a link to it in bin/, a menu entry, an icon, AppStream metadata, the manual page and
# the completion for bash and zsh.
# The installation keeps its own record of what it put where, <prefix>/lib/bidquill/installed-files
# (cmake/install_steps.cmake), so that uninstalling needs only the prefix. Every rule belongs to the
# component "bidquill"; whatever installs into a folder not named yet goes through
# bidquill_install(), so that the record knows which folders the installation had to make.

set(BIDQUILL_APP_ID org.bidquill.Bidquill)
set(BIDQUILL_INSTALL_STEPS ${CMAKE_CURRENT_LIST_DIR}/install_steps.cmake)

# install() for the component "bidquill", noting its DESTINATION on the program target, from where
# the first step reads the whole list once every rule is known.
function(bidquill_install)
  cmake_parse_arguments(ARG "" "DESTINATION" "" ${ARGN})
  install(${ARGN} COMPONENT bidquill)
  set_property(TARGET bidquill APPEND PROPERTY BIDQUILL_INSTALL_FOLDERS ${ARG_DESTINATION})
endfunction()

install(CODE "
  set(BIDQUILL_INSTALL_FOLDERS \"$<TARGET_PROPERTY:bidquill,BIDQUILL_INSTALL_FOLDERS>\")
  set(BIDQUILL_INSTALL_STEP start)
  include(\"${BIDQUILL_INSTALL_STEPS}\")"
  COMPONENT bidquill)

bidquill_install(TARGETS bidquill RUNTIME DESTINATION lib/bidquill)

# The link is made in the build tree and installed as a link, so that it is recorded like the
# other files.
set(bidquill_link ${CMAKE_CURRENT_BINARY_DIR}/install-link/bidquill)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/install-link)
file(CREATE_LINK ../lib/bidquill/bidquill ${bidquill_link} SYMBOLIC)
bidquill_install(FILES ${bidquill_link} DESTINATION bin)

# The menu entry names the installed program by its path, which only the installation knows.
set_property(TARGET bidquill APPEND PROPERTY BIDQUILL_INSTALL_FOLDERS share/applications)
install(CODE "
  set(BIDQUILL_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(BIDQUILL_APP_ID ${BIDQUILL_APP_ID})
  set(BIDQUILL_ENTRY_WORK_FOLDER \"${CMAKE_CURRENT_BINARY_DIR}/install-entry\")
  set(BIDQUILL_INSTALL_STEP desktop-entry)
  include(\"${BIDQUILL_INSTALL_STEPS}\")"
  COMPONENT bidquill)

bidquill_install(FILES data/${BIDQUILL_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
bidquill_install(FILES data/${BIDQUILL_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The manual page, made from the program's own --help by help2man, so that it names every option
# the program has; data/bidquill.h2m adds what --help does not say.
find_program(BIDQUILL_HELP2MAN help2man)
if(BIDQUILL_HELP2MAN)
  set(manual ${CMAKE_CURRENT_BINARY_DIR}/bidquill.1)
  # Found by its name on PATH, so that the usage line shows "bidquill", not a path in the build.
  add_custom_command(OUTPUT ${manual}
    COMMAND ${CMAKE_COMMAND} -E env
      PATH=$<TARGET_FILE_DIR:bidquill>:/usr/bin:/bin
      ${BIDQUILL_HELP2MAN} --no-info --section=1
      --include=${PROJECT_SOURCE_DIR}/data/bidquill.h2m --output=${manual} bidquill
    DEPENDS bidquill ${PROJECT_SOURCE_DIR}/data/bidquill.h2m
    COMMENT "Writing the manual page bidquill.1"
    VERBATIM)
  add_custom_target(bidquill_manual ALL DEPENDS ${manual})
  bidquill_install(FILES ${manual} DESTINATION share/man/man1)
else()
  message(NOTICE "No manual page: help2man not found (scripts/install-deps installs it)")
  add_custom_target(bidquill_manual)
endif()

# Completion: both read the options from `bidquill --help`, so that they offer every option the
# program has.
bidquill_install(FILES data/completion/bidquill.bash DESTINATION share/bash-completion/completions
  RENAME bidquill)
bidquill_install(FILES data/completion/_bidquill DESTINATION share/zsh/site-functions)

# The record is written last, once every rule of the project has run, those of folders added later
# included.
function(bidquill_install_record)
  install(CODE "
    set(BIDQUILL_INSTALL_STEP end)
    include(\"${BIDQUILL_INSTALL_STEPS}\")"
    COMPONENT bidquill)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL bidquill_install_record)

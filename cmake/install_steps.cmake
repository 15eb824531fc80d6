# The steps of Bidquill's installation that run inside `cmake --install`, with the prefix the
# installation is given there (CMAKE_INSTALL_PREFIX at install time, not the one of the build).
# cmake/install.cmake includes this file through install(CODE) with BIDQUILL_INSTALL_STEP set to:
#   start         before anything is copied: notes which folders the installation will have to make
#                 (BIDQUILL_INSTALL_FOLDERS, relative to the prefix) and what an earlier
#                 installation into the same prefix recorded
#   desktop-entry writes the menu entry with the installed program's absolute path and installs it
#   end           writes the prefix's own record of what was installed, and says so when the
#                 prefix's bin folder is not on PATH
#
# The record, <prefix>/lib/bidquill/installed-files, lists every file the installation put in
# place and every folder it made (these end in "/"), relative to the prefix, so that
# scripts/uninstall needs nothing but the prefix: no build folder, no clone in particular.
# Installing again into the same prefix keeps what the earlier record listed.

set(bidquill_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(bidquill_record "${bidquill_root}/lib/bidquill/installed-files")

if(BIDQUILL_INSTALL_STEP STREQUAL "start")
  if(CMAKE_INSTALL_PREFIX MATCHES "\n")
    message(FATAL_ERROR "The install prefix holds a line break: ${CMAKE_INSTALL_PREFIX}")
  endif()
  set(bidquill_recorded)
  if(EXISTS "${bidquill_record}")
    file(STRINGS "${bidquill_record}" bidquill_recorded REGEX "^[^#]")
  endif()
  # Each folder the rules install into, and its parents up to the prefix itself ("./"), that does
  # not exist yet.
  set(bidquill_made_folders)
  foreach(folder IN LISTS BIDQUILL_INSTALL_FOLDERS)
    while(NOT folder STREQUAL "" AND NOT EXISTS "${bidquill_root}/${folder}")
      list(APPEND bidquill_made_folders "${folder}/")
      cmake_path(GET folder PARENT_PATH folder)
    endwhile()
  endforeach()
  if(NOT EXISTS "${bidquill_root}")
    list(APPEND bidquill_made_folders "./")
  endif()

elseif(BIDQUILL_INSTALL_STEP STREQUAL "desktop-entry")
  # The program by its absolute path, so that the entry starts it whatever PATH holds. The
  # desktop entry format quotes an argument with a space or another reserved character, escapes
  # " ` $ and \ inside the quotes with a backslash, then escapes every backslash of the value once
  # more, and writes a literal % as %%.
  set(exec "${CMAKE_INSTALL_PREFIX}/bin/bidquill")
  if(exec MATCHES "[^A-Za-z0-9_./+,:@=-]")
    string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(BIDQUILL_EXEC "${exec}")
  set(entry "${BIDQUILL_ENTRY_WORK_FOLDER}/${BIDQUILL_APP_ID}.desktop")
  configure_file("${BIDQUILL_SOURCE_DIR}/data/${BIDQUILL_APP_ID}.desktop.in" "${entry}" @ONLY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${entry}")

elseif(BIDQUILL_INSTALL_STEP STREQUAL "end")
  set(bidquill_files)
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${bidquill_root}" OUTPUT_VARIABLE relative)
    list(APPEND bidquill_files "${relative}")
  endforeach()
  set(entries ${bidquill_files} ${bidquill_made_folders} ${bidquill_recorded})
  list(REMOVE_DUPLICATES entries)
  list(JOIN entries "\n" lines)
  message(STATUS "Installing: ${bidquill_record}")
  file(WRITE "${bidquill_record}"
    "# What the installation of Bidquill put in place under this prefix: files, and folders it\n"
    "# made (ending in /). `PREFIX=<this prefix> make uninstall` removes them (a folder only when\n"
    "# it is empty).\n"
    "${lines}\n")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${bidquill_record}")

  # A shell finds the program by name only when the prefix's bin folder is on PATH.
  set(bin "${CMAKE_INSTALL_PREFIX}/bin")
  string(REPLACE ":" ";" path_folders "$ENV{PATH}")
  set(on_path FALSE)
  foreach(folder IN LISTS path_folders)
    string(REGEX REPLACE "(.)/+$" "\\1" folder "${folder}")
    if(folder STREQUAL bin)
      set(on_path TRUE)
    endif()
  endforeach()
  if(NOT on_path AND "$ENV{DESTDIR}" STREQUAL "")
    set(shown "${bin}")
    string(FIND "${bin}" "$ENV{HOME}/" home_at)
    if(NOT "$ENV{HOME}" STREQUAL "" AND home_at EQUAL 0)
      string(LENGTH "$ENV{HOME}" home_length)
      string(SUBSTRING "${bin}" ${home_length} -1 below_home)
      set(shown "$HOME${below_home}")
    endif()
    message(NOTICE
      "\nNote: ${bin} is not on PATH, so a shell does not find \"bidquill\" by its name\n"
      "(the menu entry finds it all the same). Add this line to ~/.profile and log in again:\n"
      "    export PATH=\"${shown}:$PATH\"\n")
  endif()

else()
  message(FATAL_ERROR "install_steps.cmake: unknown BIDQUILL_INSTALL_STEP \"${BIDQUILL_INSTALL_STEP}\"")
endif()

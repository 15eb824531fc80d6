# Writes files as a commit of this repository's history holds them, for the benchmarks that
# compare today's code with an earlier version. Run with cmake -P and:
#   GIT          the git program
#   REPOSITORY   a folder of the repository
#   COMMIT       the commit
#   FILES        the files, as paths in the repository, separated by ","
#   DESTINATION  the folder to write them to, under the same paths
# The files appear all together or not at all, so that a failed run is tried again by the next
# build.
string(REPLACE "," ";" FILES "${FILES}")
set(part "${DESTINATION}.part")
file(REMOVE_RECURSE "${part}")
foreach(path IN LISTS FILES)
  cmake_path(GET path PARENT_PATH folder)
  file(MAKE_DIRECTORY "${part}/${folder}")
  execute_process(
    COMMAND "${GIT}" -C "${REPOSITORY}" cat-file blob "${COMMIT}:${path}"
    OUTPUT_FILE "${part}/${path}"
    RESULT_VARIABLE result
    ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    file(REMOVE_RECURSE "${part}")
    string(STRIP "${error}" error)
    message(FATAL_ERROR
      "The benchmarks compare the expansion with the engine of commit ${COMMIT}, taken from "
      "this clone's history, but ${path} of that commit cannot be read (git says: ${error}). A "
      "shallow clone lacks the commit: `git fetch --unshallow` brings the whole history. The "
      "tests do not need it.")
  endif()
endforeach()
file(REMOVE_RECURSE "${DESTINATION}")
file(RENAME "${part}" "${DESTINATION}")

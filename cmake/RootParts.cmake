# Install-time step (see cmake/Packaging.cmake): writes "rootparts.sha256", the SHA-256 of the
# package's root-owned parts, into the support folder.
#
# Root-owned parts: every file this install has put in place so far except the program
# (ORLIX_ROOTPARTS_EXCLUDE) and the documentation (under the folders ORLIX_ROOTPARTS_EXCLUDE_UNDER,
# each ending with "/"), plus the maintainer scripts. The digested text has one line per part,
# sorted by path, in sha256sum's format: "<sha256 of the file>  <installed path>", with the maintainer
# scripts named "DEBIAN/<name>". So the digest changes when any such file's content, name or presence
# changes, and not when only the program or the documentation does; `sha256sum` reproduces it from an
# installed system.
#
# In: ORLIX_ROOTPARTS_EXCLUDE, ORLIX_ROOTPARTS_EXCLUDE_UNDER, ORLIX_ROOTPARTS_SCRIPTS, ORLIX_ROOTPARTS_DIR,
# ORLIX_ROOTPARTS_WORK, and CMAKE_INSTALL_MANIFEST_FILES (the installed paths of the files installed so
# far, DESTDIR not in them).

set(orlix_destdir "$ENV{DESTDIR}")
set(orlix_lines "")
set(orlix_digest_name "${ORLIX_ROOTPARTS_DIR}/rootparts.sha256")
foreach(entry IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  # Entries are installed paths; the files themselves lie under DESTDIR.
  string(REGEX REPLACE "//+" "/" path "${entry}")
  set(installed "${orlix_destdir}${path}")
  if(path STREQUAL ORLIX_ROOTPARTS_EXCLUDE OR path STREQUAL orlix_digest_name)
    continue()
  endif()
  set(orlix_documentation FALSE)
  foreach(folder IN LISTS ORLIX_ROOTPARTS_EXCLUDE_UNDER)
    string(FIND "${path}" "${folder}" at)
    if(at EQUAL 0)
      set(orlix_documentation TRUE)
    endif()
  endforeach()
  if(orlix_documentation)
    continue()
  endif()
  if(IS_SYMLINK "${installed}" OR IS_DIRECTORY "${installed}")
    message(FATAL_ERROR "rootparts: ${path} is not a plain file; the digest covers plain files only")
  endif()
  file(SHA256 "${installed}" sum)
  list(APPEND orlix_lines "${sum}  ${path}")
endforeach()
foreach(script IN LISTS ORLIX_ROOTPARTS_SCRIPTS)
  get_filename_component(name "${script}" NAME)
  file(SHA256 "${script}" sum)
  list(APPEND orlix_lines "${sum}  DEBIAN/${name}")
endforeach()
list(REMOVE_DUPLICATES orlix_lines)
# Sort by path (the text after the digest and its two blanks), the same order `sort -k2` gives.
set(orlix_keyed "")
foreach(line IN LISTS orlix_lines)
  string(SUBSTRING "${line}" 66 -1 key)
  list(APPEND orlix_keyed "${key}|${line}")
endforeach()
list(SORT orlix_keyed)
set(orlix_text "")
foreach(entry IN LISTS orlix_keyed)
  string(REGEX REPLACE "^[^|]*\\|" "" line "${entry}")
  string(APPEND orlix_text "${line}\n")
endforeach()
string(SHA256 orlix_rootparts "${orlix_text}")

file(MAKE_DIRECTORY "${ORLIX_ROOTPARTS_WORK}")
file(WRITE "${ORLIX_ROOTPARTS_WORK}/rootparts.txt" "${orlix_text}")
file(WRITE "${ORLIX_ROOTPARTS_WORK}/rootparts.sha256" "${orlix_rootparts}\n")
file(INSTALL DESTINATION "${ORLIX_ROOTPARTS_DIR}" TYPE FILE
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  FILES "${ORLIX_ROOTPARTS_WORK}/rootparts.sha256")
list(LENGTH orlix_lines orlix_count)
message(STATUS "rootparts: ${orlix_rootparts} over ${orlix_count} parts")

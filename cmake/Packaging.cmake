# Installation and the Debian package "zavren-orlix": where every installed part goes, the digest of
# the root-owned parts the self-updater compares, the package's changelog and manual pages, and its
# dependencies and maintainer scripts. Included last from the top CMakeLists.txt, so every target
# already exists; the menu entry comes with the application target (App/Main installs the program).
# Test code (Tests/, the simulated application) is never installed.
#
#   cpack --config <build>/CPackConfig.cmake -G DEB     ->  zavren-orlix_<version>_<arch>.deb
#
# Destinations are absolute: the PPD path, the installed program and the support folder are build
# settings the programs carry, so they must lie exactly there.

# The same build settings the components use (App/Cups, App/Update); defaults when a component that
# sets them is not configured.
if(NOT DEFINED ORLIX_PPD_PATH)
  set(ORLIX_PPD_PATH "/usr/share/ppd/zavren-orlix/Zavren_Orlix.ppd")
endif()
if(NOT DEFINED ORLIX_INSTALLED_PATH)
  set(ORLIX_INSTALLED_PATH "/usr/bin/zavren-orlix")
endif()
if(NOT DEFINED ORLIX_SUPPORT_PATH)
  set(ORLIX_SUPPORT_PATH "/usr/share/zavren-orlix")
endif()
set(ORLIX_BACKEND_DIR "/usr/lib/cups/backend" CACHE STRING "Folder CUPS runs backends from")
set(ORLIX_UDEV_RULES_DIR "/usr/lib/udev/rules.d" CACHE STRING "Folder of packaged udev rules")
set(orlix_doc_dir "/usr/share/doc/zavren-orlix")
set(orlix_man_dir "/usr/share/man")

get_filename_component(orlix_ppd_dir "${ORLIX_PPD_PATH}" DIRECTORY)
get_filename_component(orlix_ppd_name "${ORLIX_PPD_PATH}" NAME)

# The backend: mode 0755 and owned by root, so CUPS runs it as its own unprivileged user.
if(TARGET zavrenorlix)
  install(TARGETS zavrenorlix RUNTIME DESTINATION "${ORLIX_BACKEND_DIR}"
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
install(FILES "${PROJECT_SOURCE_DIR}/packaging/ppd/Zavren_Orlix.ppd"
  DESTINATION "${orlix_ppd_dir}" RENAME "${orlix_ppd_name}")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/udev/60-zavren-orlix.rules" DESTINATION "${ORLIX_UDEV_RULES_DIR}")
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${orlix_doc_dir}" RENAME copyright)

# The menu entry of the application (App/Main installs the program into <prefix>/bin, which the
# package's prefix /usr makes ORLIX_INSTALLED_PATH).
if(TARGET zavren-orlix)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/zavren-orlix.desktop"
    "${PROJECT_BINARY_DIR}/packaging/zavren-orlix.desktop" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/zavren-orlix.desktop" DESTINATION "/usr/share/applications")
endif()

# The root helpers the application runs through pkexec, and their polkit actions: each helper's
# prompt names what it does. Mode 0755, root's; the helpers trust nothing their caller says.
if(TARGET zavren-orlix)
  if(NOT DEFINED ORLIX_UPDATE_HELPER_PATH)
    set(ORLIX_UPDATE_HELPER_PATH "/usr/libexec/zavren-orlix/zavren-orlix-update-helper")
  endif()
  set(ORLIX_POLKIT_ACTIONS_DIR "/usr/share/polkit-1/actions" CACHE STRING "Folder of packaged polkit actions")
  foreach(helper setup update)
    string(TOUPPER "${helper}" upper)
    get_filename_component(orlix_helper_dir "${ORLIX_${upper}_HELPER_PATH}" DIRECTORY)
    get_filename_component(orlix_helper_name "${ORLIX_${upper}_HELPER_PATH}" NAME)
    set_target_properties(zavren-orlix-${helper}-helper PROPERTIES OUTPUT_NAME "${orlix_helper_name}")
    install(TARGETS zavren-orlix-${helper}-helper RUNTIME DESTINATION "${orlix_helper_dir}"
      PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
  configure_file("${PROJECT_SOURCE_DIR}/packaging/polkit/org.zavren.orlix.policy.in"
    "${PROJECT_BINARY_DIR}/packaging/org.zavren.orlix.policy" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/org.zavren.orlix.policy" DESTINATION "${ORLIX_POLKIT_ACTIONS_DIR}")
endif()

# ---- documentation: the changelog and the manual pages ----------------------------------------------
# The package's maintainer, named in the package and in its changelog.
set(ORLIX_PACKAGE_MAINTAINER "Zavren Orlix maintainers <orlix@zavren.org>" CACHE STRING
  "Maintainer of the Debian package, as \"Name <address>\"")
if(NOT ORLIX_PACKAGE_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ .]+>$")
  message(FATAL_ERROR "ORLIX_PACKAGE_MAINTAINER is '${ORLIX_PACKAGE_MAINTAINER}', not \"Name <user@host.domain>\"")
endif()

# The changelog's newest entry is this version's: a release without its entry does not configure.
# Its date is the date of the manual pages.
set(orlix_changelog_in "${PROJECT_SOURCE_DIR}/packaging/deb/changelog.in")
file(STRINGS "${orlix_changelog_in}" orlix_changelog_head LIMIT_COUNT 1)
if(NOT orlix_changelog_head MATCHES "^zavren-orlix \\(([^)]+)\\) ")
  message(FATAL_ERROR "packaging/deb/changelog.in does not begin with an entry of zavren-orlix")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "the newest changelog entry is ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: "
    "add an entry to packaging/deb/changelog.in")
endif()
file(STRINGS "${orlix_changelog_in}" orlix_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT orlix_changelog_trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "the newest changelog entry has no date: '${orlix_changelog_trailer}'")
endif()
set(ORLIX_MAN_DATE "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}")

# Debian keeps these files compressed with gzip at its strongest, without a name or time stamp, so
# the same sources give the same package.
find_program(ORLIX_GZIP gzip REQUIRED)
function(orlix_compressed_doc source name)
  set(plain "${PROJECT_BINARY_DIR}/packaging/${name}")
  configure_file("${source}" "${plain}" @ONLY)
  execute_process(COMMAND "${ORLIX_GZIP}" -9 -n -c "${plain}" OUTPUT_FILE "${plain}.gz" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${plain}: ${failed}")
  endif()
endfunction()

orlix_compressed_doc("${orlix_changelog_in}" changelog)
install(FILES "${PROJECT_BINARY_DIR}/packaging/changelog.gz" DESTINATION "${orlix_doc_dir}")
if(TARGET zavrenorlix)
  orlix_compressed_doc("${PROJECT_SOURCE_DIR}/packaging/man/zavrenorlix.8.in" zavrenorlix.8)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/zavrenorlix.8.gz" DESTINATION "${orlix_man_dir}/man8")
endif()
if(TARGET zavren-orlix)
  orlix_compressed_doc("${PROJECT_SOURCE_DIR}/packaging/man/zavren-orlix.1.in" zavren-orlix.1)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/zavren-orlix.1.gz" DESTINATION "${orlix_man_dir}/man1")
endif()

set(orlix_maintainer_scripts
  "${PROJECT_SOURCE_DIR}/packaging/deb/postinst"
  "${PROJECT_SOURCE_DIR}/packaging/deb/postrm")

# "rootparts.sha256", written last: the digest of every installed file except the program itself
# and the documentation (it runs nothing, and the changelog changes with every release), and of the
# maintainer scripts, which run as root too. An update whose digest equals the installed one changes
# nothing but the program (see cmake/RootParts.cmake for the exact text digested).
install(CODE "
  set(ORLIX_ROOTPARTS_EXCLUDE \"${ORLIX_INSTALLED_PATH}\")
  set(ORLIX_ROOTPARTS_EXCLUDE_UNDER \"${orlix_doc_dir}/;${orlix_man_dir}/\")
  set(ORLIX_ROOTPARTS_SCRIPTS \"${orlix_maintainer_scripts}\")
  set(ORLIX_ROOTPARTS_DIR \"${ORLIX_SUPPORT_PATH}\")
  set(ORLIX_ROOTPARTS_WORK \"${PROJECT_BINARY_DIR}/packaging\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/RootParts.cmake\")
")

# ---- the Debian package ---------------------------------------------------------------------------
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "zavren-orlix")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Zavren")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Driver for the Zavren Orlix USB laser printer")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
  "The tray application renders every page, compresses it and feeds it to the
printer over USB, following paper, faults and finished sheets. It brings a
CUPS backend and PPD, so any application prints to the printer through CUPS,
and a udev rule that lets the person at the seat use the printer.")
set(CPACK_SET_DESTDIR ON)
# The package installs under /usr whatever CMAKE_INSTALL_PREFIX a plain `cmake --install` uses.
set(CPACK_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A tray application with its backend and helpers, rather than a text-processing tool.
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORLIX_PACKAGE_MAINTAINER}")
# Libraries from the binaries; then what the programs run or read: CUPS (lpstat, lpadmin, and
# texttopdf and imagetopdf, which turn other documents into the PDF the PPD asks for), pkexec for administrator actions, the fonts of the nine
# languages, and libzip, which writes the support archive.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "cups, cups-client, cups-filters, pkexec, fonts-noto-core, fonts-noto-ui-core, fonts-noto-cjk, libzip4")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${orlix_maintainer_scripts})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

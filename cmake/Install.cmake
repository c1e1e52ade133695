# Install rules and the Debian package.
#
# The program looks for its Bluetooth library, its language packs and its manuals in its own
# folder, so it is installed into a private folder (lib/com-torva) and the command on the PATH
# is a link to it; the program resolves the link to find that folder. quillo stands alone.

set(COMTORVA_PRIVATE_DIR lib/com-torva)

install(TARGETS com-torva RUNTIME DESTINATION ${COMTORVA_PRIVATE_DIR})
install(TARGETS comtorva_ble LIBRARY DESTINATION ${COMTORVA_PRIVATE_DIR})
if(TARGET quillo)
  install(TARGETS quillo RUNTIME DESTINATION bin)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/quillo.1 DESTINATION share/man/man1)
endif()

# bin/com-torva -> ../lib/com-torva/com-torva, made inside the install root (DESTDIR and the
# package's staging folder included), never outside it.
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${root}/bin\")
  file(CREATE_LINK \"../${COMTORVA_PRIVATE_DIR}/com-torva\" \"\${root}/bin/com-torva\" SYMBOLIC)
")

# Language packs built from resources/lang/<CODE>/ (see resources/CMakeLists.txt).
get_property(packs GLOBAL PROPERTY COMTORVA_LANGUAGE_PACK_FILES)
if(packs)
  install(FILES ${packs} DESTINATION ${COMTORVA_PRIVATE_DIR})
endif()

# Desktop integration: the launcher, the ".ste" file type and the icons.
set(dist ${PROJECT_SOURCE_DIR}/dist/linux)
install(FILES ${dist}/com-torva.desktop DESTINATION share/applications)
install(FILES ${dist}/com-torva-ste.xml DESTINATION share/mime/packages)
install(DIRECTORY ${dist}/icons/hicolor DESTINATION share/icons)

# The Debian package (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME com-torva)
set(CPACK_PACKAGE_VENDOR "Torva Kalmet GmbH")
set(CPACK_PACKAGE_CONTACT "Torva Kalmet GmbH")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Parameter tool for TORVA/VELOR valve actuators, and the quillo flash tool")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Parameter tool for TORVA/VELOR valve actuators, and the quillo flash tool
 COM-TORVA reads, edits, saves, prints and writes back the whole parameter set
 of an electric valve actuator of the TORVA/VELOR families over a serial line
 (9600 baud, 8E1) or Bluetooth: .ste parameter files, a text export, a printed
 data sheet, live values, torque curves, data logs and the actuator clock.
 .
 quillo programs LPC microcontrollers by scripts over a USB-serial line.
 .
 The user needs access to the serial device; on most systems that means
 membership of the dialout group (adduser <user> dialout).")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs and buttons in the user's language; the language menu's Chinese entry and a
# Chinese user interface need a font with CJK characters.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/package)
include(CPack)

# The Debian packages: `cpack --config CPackConfig.cmake` in the build folder makes, from the
# install components, velunda_<version>_<arch>.deb (the program) and, when the Word module is
# built, velunda-word_<version>_<arch>.deb (the module and the LibreOffice libraries it needs,
# which the program only recommends). dpkg-shlibdeps (dpkg-dev) finds each package's libraries;
# the lists below name what it cannot see: Qt's platform and SVG plugins, Qt's translations,
# the fonts. The binaries are stripped; the packages have no maintainer scripts, so that a
# removed package leaves nothing behind (the module's folder needs no ldconfig).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velunda)
set(CPACK_PACKAGE_VENDOR Velunda)
set(CPACK_PACKAGE_CONTACT "Velunda developers <velunda@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME velunda)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "class timetable and teachers' attendance sheet for a multi-campus school
Velunda reads the class timetable from the school's database (SQL Server through
FreeTDS, or an embedded demo school), filters it, shows the lessons in a grid, prints the teachers'
attendance sheet and exports the chosen columns to CSV, .XLS or a LibreOffice Writer document
(with the package velunda-word). Its interface is in Brazilian Portuguese.")
# The SVG plugin draws the window's icon.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, fonts-liberation2")
# SQL Server through FreeTDS; the Word export; the desktop icons (the window bundles fallbacks).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "tdsodbc, velunda-word, adwaita-icon-theme")

if(TARGET velunda_writer)
  set(CPACK_DEBIAN_WORD_PACKAGE_NAME velunda-word)
  set(CPACK_COMPONENT_WORD_DESCRIPTION "Word export of Velunda, through LibreOffice Writer
The module with which Velunda exports the chosen columns of the timetable into a new
LibreOffice Writer document, left open. Velunda loads it on the first Word export.")
  set(CPACK_DEBIAN_WORD_PACKAGE_DEPENDS "velunda (= ${PROJECT_VERSION}), libreoffice-writer")
endif()
include(CPack)

# The Debian package: `cpack -G DEB` in the build folder makes velunda_<version>_<arch>.deb
# from the install rules. dpkg-shlibdeps (dpkg-dev) finds the libraries' packages; the list
# below names what it cannot see: Qt's platform plugins, Qt's translations and the fonts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velunda)
set(CPACK_PACKAGE_VENDOR Velunda)
set(CPACK_PACKAGE_CONTACT "Velunda developers <velunda@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "class timetable and teachers' attendance sheet for a multi-campus school")
set(CPACK_PACKAGE_DESCRIPTION "Velunda reads the class timetable from the school's database (SQL Server through
FreeTDS, or an embedded demo school), filters it, shows the lessons in a grid, prints the teachers'
attendance sheet and exports the chosen columns to CSV, .XLS or a LibreOffice Writer document.
Its interface is in Brazilian Portuguese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation2")
# SQL Server through FreeTDS; the Word export; the desktop icons (the window bundles fallbacks).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tdsodbc, libreoffice-writer, adwaita-icon-theme")
include(CPack)

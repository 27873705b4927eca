# The Debian package: `cmake --build build --target package` makes
# vipdesk_<version>_<arch>.deb of what `cmake --install` installs, below /usr
# (scripts/package.sh builds it in Release). The version is the project's.
# Dependencies: the run-time libraries the binaries link, found by dpkg-shlibdeps,
# and what the program loads by name: Qt's window-system, SQL-driver and
# translation files, and a Chinese font.
set(VIPDESK_PACKAGE_CONTACT "Kelvora <vipdesk@example.com>"
    CACHE STRING "Maintainer of the Debian package, \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vipdesk)
set(CPACK_PACKAGE_VENDOR Kelvora)
set(CPACK_PACKAGE_CONTACT "${VIPDESK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "membership-card manager for small shops")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvora会员管理系统 keeps a shop's members and their cards, levels with
discount and points ratio, sales, recharges and gift redemption with
roll-paper receipts, statistics and reports, users with per-function
rights, backups and reminders. Its user interface is in Chinese.

The data lie in SQLite databases in each user's data folder, or on a
PostgreSQL server shared by several counters.")
# The install runs into a staging folder through DESTDIR, so that the menu
# entry names the program by its final path.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by name, so dpkg-shlibdeps cannot see them: the X11 window system
# (qt6-qpa-plugins), the SQLite and PostgreSQL drivers, Qt's Chinese
# translations (dialog buttons) and a font with Chinese characters.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n, fonts-noto-cjk | fonts-wqy-microhei")
# Help pages and web addresses open in the desktop's browser through xdg-open,
# which every desktop has; a Recommends would bring X tools and a C preprocessor
# to a bare machine.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")

include(CPack)

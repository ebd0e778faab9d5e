# Where the Debian packages put the product, relative to the /usr prefix, and the fixed
# system paths. The binaries find their libraries and the desktop its module relative to
# their own folder, so an unpacked package runs from any root.
set(ERP_BIN_DIR bin)
set(ERP_DESKTOP_LIB_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/erp-retirada)
set(ERP_SERVER_LIB_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/erp-appserver)
set(ERP_DATA_DIR share/erp-retirada)
set(ERP_CONFIG_DIR /etc/erp-retirada)
set(ERP_SERVER_CONFIG_FILE ${ERP_CONFIG_DIR}/erp-appserver.conf)
file(RELATIVE_PATH ERP_MODULE_DIR_FROM_BIN /usr/${ERP_BIN_DIR} /usr/${ERP_DESKTOP_LIB_DIR})

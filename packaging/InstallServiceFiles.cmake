# Runs at install time, once the prefix is known: the service unit names the program and the settings
# where this installation puts them (/usr gets /etc, as the GNU layout has it; any other prefix its etc/).
# The settings are a default that an operator edits: an existing file is kept.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(zeroin_etc "/etc")
else()
    set(zeroin_etc "${CMAKE_INSTALL_PREFIX}/etc")
endif()
file(READ "${zeroin_packaging_source}/zeroin-server.service" zeroin_unit)
string(REPLACE "/usr/local/bin/zeroin-server" "${CMAKE_INSTALL_PREFIX}/${zeroin_bindir}/zeroin-server"
       zeroin_unit "${zeroin_unit}")
string(REPLACE "/etc/zeroin/zeroin.json" "${zeroin_etc}/zeroin/zeroin.json" zeroin_unit "${zeroin_unit}")
file(WRITE "${zeroin_packaging_binary}/unit/zeroin-server.service" "${zeroin_unit}")
file(INSTALL "${zeroin_packaging_binary}/unit/zeroin-server.service"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
if(NOT EXISTS "$ENV{DESTDIR}${zeroin_etc}/zeroin/zeroin.json")
    file(INSTALL "${zeroin_packaging_source}/zeroin.json" DESTINATION "${zeroin_etc}/zeroin")
endif()

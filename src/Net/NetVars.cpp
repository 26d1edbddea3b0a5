/*
 * Defines the network settings as console variables, each with its default and flags, and keeps
 * the client's connection status text. Scripts see that text through a read-only variable bound to
 * g_status, while the program changes it through SetClientConnectionStatus.
 */
#include "Net/NetVars.h"

#include "Global/Gvar/Gvar.h"

#include <string>

cIGvar NetTimeOut("NetTimeOut", 240000, GV_PRG_CFG, "# Time out for desconection...");
cIGvar LogNetData("LogNetData", 0, GV_COMMAND, "Log client network data for debuging.\n");
cSGvar ServerName("ServerName", "Unnamed Server", GV_PRG_CFG | GV_COMMAND, "Name of the network server\n");
cIGvar UseServerPassword("UseServerPassword", 0, GV_PRG_CFG | GV_COMMAND,
                         "if the server needs password to join, set to true.");
cIGvar ForceServerVehicle("ForceServerVehicle", 0, GV_PRG_CFG | GV_COMMAND,
                          "All the ships will use the server's one\n");
cIGvar NetMaxResourcesSend("NetMaxResourcesSend", 8, 0,
                           "Maximun number of net resourses send per packet at the startup.");
cIGvar NetMaxPlayersInitSend("NetMaxPlayersInitSend", 4, 0,
                             "Maximun number of net players send per packet at the startup.");

namespace {
// Must stay above ClientConectionStatus: objects in one file are constructed in order, and the
// variable receives this string's address.
std::string g_status;
cSGvar ClientConectionStatus("ClientConectionStatus", &g_status, nullptr, GV_READONLY,
                             "String with conection information\n");
} // namespace

// The pointer holds until the status text next changes.
const char* ClientConnectionStatus() {
    return g_status.c_str();
}

void SetClientConnectionStatus(const char* text) {
    const char* t = text ? text : "";
    // An unchanged text is not assigned again, so pointers handed out earlier stay good.
    if (g_status != t)
        g_status = t;
}

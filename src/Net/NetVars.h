// The network configuration variables that more than one module reads.
#pragma once

class cIGvar;
class cSGvar;

extern cIGvar NetTimeOut;         // ms without a packet before a link closes; negative: never
extern cIGvar LogNetData;         // logs received network data and refused datagrams
extern cSGvar ServerName;         // shown in the server description
extern cIGvar UseServerPassword;  // description flag (and the join check of the server)
extern cIGvar ForceServerVehicle; // description flag
extern cIGvar NetMaxResourcesSend;
extern cIGvar NetMaxPlayersInitSend;

// `ClientConectionStatus`: read-only for scripts and the console, set here.
const char* ClientConnectionStatus();
void SetClientConnectionStatus(const char* text);

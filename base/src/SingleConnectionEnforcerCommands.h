// The keywords of the connection owner: IP.PROTOCOL (which protocols may
// take the drive's command connection) and the unnamed keyword of the
// current owner, reached by id only.
#pragma once

class CCommandList;
class CSingleConnectionEnforcer;

void RegisterSingleConnectionEnforcerCommands(CSingleConnectionEnforcer& enforcer, CCommandList& command_list);

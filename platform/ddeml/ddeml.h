// DDEML: the client side of dynamic data exchange. Servers are found by
// service and topic name among the services this layer knows; the built-in
// "PROGMAN" service is always there (platform/ddeml/progman_server.h). Calls
// return the platform's values; DdeGetLastError tells why one failed.
#pragma once

#include "../user/user_constants.h"
#include "../win16_types.h"

struct HCONVTag;
struct HSZTag;
struct HDDEDATATag;
using HCONV = Handle<HCONVTag>;
using HSZ = Handle<HSZTag>;
using HDDEDATA = Handle<HDDEDATATag>;

struct CONVCONTEXT {
    UINT cb = sizeof(CONVCONTEXT);
    UINT wFlags = 0;
    UINT wCountryID = 0;
    int iCodePage = 0;
    DWORD dwLangID = 0;
    DWORD dwSecurity = 0;
};
using PCONVCONTEXT = CONVCONTEXT*;

using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT format, HCONV conversation, HSZ string1, HSZ string2,
                                 HDDEDATA data, DWORD data1, DWORD data2);
using LPDWORD = DWORD*;

// Initialisation flags.
inline constexpr DWORD APPCLASS_STANDARD = 0x00000000;
inline constexpr DWORD APPCLASS_MONITOR = 0x00000001;
inline constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;
inline constexpr DWORD APPCMD_FILTERINITS = 0x00000020;
inline constexpr DWORD CBF_FAIL_SELFCONNECTIONS = 0x00001000;
inline constexpr DWORD CBF_FAIL_CONNECTIONS = 0x00002000;
inline constexpr DWORD CBF_FAIL_ADVISES = 0x00004000;
inline constexpr DWORD CBF_FAIL_EXECUTES = 0x00008000;
inline constexpr DWORD CBF_FAIL_POKES = 0x00010000;
inline constexpr DWORD CBF_FAIL_REQUESTS = 0x00020000;
inline constexpr DWORD CBF_FAIL_ALLSVRXACTIONS = 0x0003F000;
inline constexpr DWORD CBF_SKIP_CONNECT_CONFIRMS = 0x00040000;
inline constexpr DWORD CBF_SKIP_REGISTRATIONS = 0x00080000;
inline constexpr DWORD CBF_SKIP_UNREGISTRATIONS = 0x00100000;
inline constexpr DWORD CBF_SKIP_DISCONNECTS = 0x00200000;
inline constexpr DWORD CBF_SKIP_ALLNOTIFICATIONS = 0x003C0000;

// Code pages of string handles.
inline constexpr int CP_WINANSI = 1004;
inline constexpr int CP_WINUNICODE = 1200;

// Transaction classes and types.
inline constexpr UINT XTYPF_NOBLOCK = 0x0002;
inline constexpr UINT XTYPF_NODATA = 0x0004;
inline constexpr UINT XTYPF_ACKREQ = 0x0008;
inline constexpr UINT XCLASS_MASK = 0xFC00;
inline constexpr UINT XCLASS_BOOL = 0x1000;
inline constexpr UINT XCLASS_DATA = 0x2000;
inline constexpr UINT XCLASS_FLAGS = 0x4000;
inline constexpr UINT XCLASS_NOTIFICATION = 0x8000;
inline constexpr UINT XTYP_ERROR = 0x0000 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_ADVDATA = 0x0010 | XCLASS_FLAGS;
inline constexpr UINT XTYP_ADVREQ = 0x0020 | XCLASS_DATA | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_ADVSTART = 0x0030 | XCLASS_BOOL;
inline constexpr UINT XTYP_ADVSTOP = 0x0040 | XCLASS_NOTIFICATION;
inline constexpr UINT XTYP_EXECUTE = 0x0050 | XCLASS_FLAGS;
inline constexpr UINT XTYP_CONNECT = 0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_CONNECT_CONFIRM = 0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_XACT_COMPLETE = 0x0080 | XCLASS_NOTIFICATION;
inline constexpr UINT XTYP_POKE = 0x0090 | XCLASS_FLAGS;
inline constexpr UINT XTYP_REGISTER = 0x00A0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_REQUEST = 0x00B0 | XCLASS_DATA;
inline constexpr UINT XTYP_DISCONNECT = 0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_UNREGISTER = 0x00D0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
inline constexpr UINT XTYP_WILDCONNECT = 0x00E0 | XCLASS_DATA | XTYPF_NOBLOCK;

inline constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;

// The answer flags a server gives to an execute or poke (in *pdwResult).
inline constexpr DWORD DDE_FACK = 0x8000;
inline constexpr DWORD DDE_FBUSY = 0x4000;
inline constexpr DWORD DDE_FNOTPROCESSED = 0x0000;

// Error codes.
inline constexpr UINT DMLERR_NO_ERROR = 0;
inline constexpr UINT DMLERR_FIRST = 0x4000;
inline constexpr UINT DMLERR_ADVACKTIMEOUT = 0x4000;
inline constexpr UINT DMLERR_BUSY = 0x4001;
inline constexpr UINT DMLERR_DATAACKTIMEOUT = 0x4002;
inline constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
inline constexpr UINT DMLERR_DLL_USAGE = 0x4004;
inline constexpr UINT DMLERR_EXECACKTIMEOUT = 0x4005;
inline constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
inline constexpr UINT DMLERR_LOW_MEMORY = 0x4007;
inline constexpr UINT DMLERR_MEMORY_ERROR = 0x4008;
inline constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
inline constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;
inline constexpr UINT DMLERR_POKEACKTIMEOUT = 0x400B;
inline constexpr UINT DMLERR_POSTMSG_FAILED = 0x400C;
inline constexpr UINT DMLERR_REENTRANCY = 0x400D;
inline constexpr UINT DMLERR_SERVER_DIED = 0x400E;
inline constexpr UINT DMLERR_SYS_ERROR = 0x400F;
inline constexpr UINT DMLERR_UNADVACKTIMEOUT = 0x4010;
inline constexpr UINT DMLERR_UNFOUND_QUEUE_ID = 0x4011;
inline constexpr UINT DMLERR_LAST = 0x4011;

// Registers an application (*instance 0) or changes the flags of one already
// registered. DMLERR_NO_ERROR, or DMLERR_INVALIDPARAMETER (no callback, no
// place for the identifier, an unknown identifier) or DMLERR_DLL_USAGE (a
// monitor, which this layer does not offer).
UINT DdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD commands, DWORD reserved);
// Ends the application's conversations and frees its string handles.
BOOL DdeUninitialize(DWORD instance);

// A handle for a name up to 255 characters; the same name (ignoring case)
// gives the same handle, counted per use. 0 on failure.
HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ string);
BOOL DdeKeepStringHandle(DWORD instance, HSZ string);
// The text of a handle, cut to size - 1 characters; with a null buffer the
// length. 0 for an unknown handle.
DWORD DdeQueryString(DWORD instance, HSZ string, LPSTR buffer, DWORD size, int codePage);
// 0 when the names are the same ignoring case, else -1 or 1.
int DdeCmpStringHandles(HSZ first, HSZ second);

// A conversation with the server of that service and topic (a null service or
// topic matches any), or 0 with DMLERR_NO_CONV_ESTABLISHED.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT context);
BOOL DdeDisconnect(HCONV conversation);

// Sends a transaction and waits at most `timeout` milliseconds. For
// XTYP_EXECUTE the data is the command text (format CF_TEXT) and the result
// is TRUE when the server processed it, with DDE_FACK in *result. Failures
// give 0 and set the error: DMLERR_NOTPROCESSED (refused), DMLERR_BUSY,
// DMLERR_EXECACKTIMEOUT, DMLERR_INVALIDPARAMETER (bad arguments, data handles,
// asynchronous transactions), DMLERR_NO_CONV_ESTABLISHED (the conversation
// ended).
HDDEDATA DdeClientTransaction(void* data, DWORD size, HCONV conversation, HSZ item, UINT format, UINT type,
                              DWORD timeout, LPDWORD result);

// The application's last error, which is then cleared;
// DMLERR_DLL_NOT_INITIALIZED for an unknown identifier.
UINT DdeGetLastError(DWORD instance);

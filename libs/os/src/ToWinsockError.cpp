#include <cerrno>

#include "CSocket.h"

namespace vrx_sockets {

int ToWinsockError(int errno_value)
{
    switch (errno_value) {
    case 0: return 0;
    case EINTR: return 10004;            // WSAEINTR
    case EBADF: return 10009;            // WSAEBADF
    case EACCES: return 10013;           // WSAEACCES
    case EFAULT: return 10014;           // WSAEFAULT
    case EINVAL: return 10022;           // WSAEINVAL
    case EMFILE: return 10024;           // WSAEMFILE
    case ENFILE: return 10024;           // WSAEMFILE
    case EWOULDBLOCK: return 10035;      // WSAEWOULDBLOCK (EAGAIN is the same value)
    case EINPROGRESS: return 10036;      // WSAEINPROGRESS
    case EALREADY: return 10037;         // WSAEALREADY
    case ENOTSOCK: return 10038;         // WSAENOTSOCK
    case EDESTADDRREQ: return 10039;     // WSAEDESTADDRREQ
    case EMSGSIZE: return 10040;         // WSAEMSGSIZE
    case EPROTOTYPE: return 10041;       // WSAEPROTOTYPE
    case ENOPROTOOPT: return 10042;      // WSAENOPROTOOPT
    case EPROTONOSUPPORT: return 10043;  // WSAEPROTONOSUPPORT
    case ESOCKTNOSUPPORT: return 10044;  // WSAESOCKTNOSUPPORT
    case EOPNOTSUPP: return 10045;       // WSAEOPNOTSUPP
    case EPFNOSUPPORT: return 10046;     // WSAEPFNOSUPPORT
    case EAFNOSUPPORT: return 10047;     // WSAEAFNOSUPPORT
    case EADDRINUSE: return 10048;       // WSAEADDRINUSE
    case EADDRNOTAVAIL: return 10049;    // WSAEADDRNOTAVAIL
    case ENETDOWN: return 10050;         // WSAENETDOWN
    case ENETUNREACH: return 10051;      // WSAENETUNREACH
    case ENETRESET: return 10052;        // WSAENETRESET
    case ECONNABORTED: return 10053;     // WSAECONNABORTED
    case ECONNRESET: return 10054;       // WSAECONNRESET
    case EPIPE: return 10054;            // a send to a closed peer: WSAECONNRESET
    case ENOBUFS: return 10055;          // WSAENOBUFS
    case ENOMEM: return 10055;           // WSAENOBUFS
    case EISCONN: return 10056;          // WSAEISCONN
    case ENOTCONN: return 10057;         // WSAENOTCONN
    case ESHUTDOWN: return 10058;        // WSAESHUTDOWN
    case ETOOMANYREFS: return 10059;     // WSAETOOMANYREFS
    case ETIMEDOUT: return 10060;        // WSAETIMEDOUT
    case ECONNREFUSED: return 10061;     // WSAECONNREFUSED
    case ELOOP: return 10062;            // WSAELOOP
    case ENAMETOOLONG: return 10063;     // WSAENAMETOOLONG
    case EHOSTDOWN: return 10064;        // WSAEHOSTDOWN
    case EHOSTUNREACH: return 10065;     // WSAEHOSTUNREACH
    case ENOTEMPTY: return 10066;        // WSAENOTEMPTY
    case EUSERS: return 10068;           // WSAEUSERS
    case EDQUOT: return 10069;           // WSAEDQUOT
    case ESTALE: return 10070;           // WSAESTALE
    case EREMOTE: return 10071;          // WSAEREMOTE
    default: return errno_value;
    }
}

}  // namespace vrx_sockets

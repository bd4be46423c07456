// Not compiled: the layer check runs on this folder with the server's reach and system headers.
#include "core/Handler.hpp"
#include "protocol/Requests.hpp"
#include "server/Storage.hpp"

#include <boost/beast/http.hpp>
#include <sqlite3.h>
#include <string>

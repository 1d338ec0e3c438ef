// UrlCatcher has its meta-object built from this file's header.
#include "UrlCatcher.hpp"

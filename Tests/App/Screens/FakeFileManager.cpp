// FakeFileManager has its meta-object built from this file's header.
#include "FakeFileManager.hpp"

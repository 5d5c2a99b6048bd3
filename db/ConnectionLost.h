#pragma once

#include "Error.h"

// A statement failed because the link to the server is gone; nothing of it was delivered.
class ConnectionLost : public Error {
public:
    using Error::Error;
};

/*
 * Defines exceptions that carry one message and differ only by type, so a handler can catch a
 * single kind, the whole family through Exception, or these and the standard ones through
 * std::exception.
 */
#pragma once

#include <stdexcept>
#include <string>

namespace sysutils {

// The root of the program's failures; Message() is what the default report shows.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    // Returns a copy, which outlives the exception object, unlike the pointer from what().
    std::string Message() const { return what(); }
};

class EConvertError : public Exception { using Exception::Exception; };
class EStringListError : public Exception { using Exception::Exception; };
class EFOpenError : public Exception { using Exception::Exception; };
class EFCreateError : public Exception { using Exception::Exception; };
class EInvalidGraphic : public Exception { using Exception::Exception; };
class ERegistryException : public Exception { using Exception::Exception; };
class EMCIDeviceError : public Exception { using Exception::Exception; };

} // namespace sysutils

#pragma once
// References to objects of other processes. The client makes them for the
// objects it creates; the server makes them for the references to another
// process's objects that arrive as arguments (defined with the client's
// connections, platform/automation/Client.cpp).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/automation/Variant.h"

namespace zorvik::platform::automation {

// Reference to an object of another process, reached through its endpoint
// with the object's key; an owned one releases the object with its last copy.
std::shared_ptr<TObjectHandle> MakeRemoteReference(const std::string& endpoint, std::int64_t id,
                                                   const std::string& key,
                                                   const std::string& className, bool owned);

}  // namespace zorvik::platform::automation

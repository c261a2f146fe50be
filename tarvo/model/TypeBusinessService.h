#pragma once

namespace tarvo {

// The operation's business type.
enum class TypeBusinessService { ecommerce, moto };

}  // namespace tarvo

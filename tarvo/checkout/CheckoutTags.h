#pragma once

// The view tags of the checkout. Views are found again by these tags (the form's steps by the right arrow,
// the scroll synchronisation and the demo, the face elements by the carousel's binding, the result sheet by
// the finishing and back actions), so every builder and every reader takes them from here.

namespace tarvo {

// ---- Steps of the card form, in their order along the row: removing a step moves those with a greater tag.
inline constexpr int kStepCardNumber = 0;
inline constexpr int kStepExpiry = 1;
inline constexpr int kStepSecurityCode = 2;
inline constexpr int kStepNames = 3;
inline constexpr int kStepLastNames = 4;
inline constexpr int kStepDocument = 5;
inline constexpr int kStepEmail = 6;
inline constexpr int kStepPay = 7;

// ---- Rows of the pay step, top to bottom, each the first direct subview of the pay step with its tag.
inline constexpr int kPayRowRemember = 1;
inline constexpr int kPayRowPlanBlock = 2;
inline constexpr int kPayRowButton = 3;
inline constexpr int kPayRowError = 4;

// ---- The carousel: page i carries kSliderWalletPageTag + i (the new-card page last).
inline constexpr int kSliderWalletPageTag = 40000;

// ---- Elements of a card face.
inline constexpr int kFaceBrandImage = 501;
inline constexpr int kFaceCardNumber = 502;
inline constexpr int kFaceExpiry = 503;
inline constexpr int kFaceSecurityCode = 504;
inline constexpr int kFaceHolderName = 505;
inline constexpr int kFaceRemoveButton = 506;
inline constexpr int kFaceCameraButton = 507;
inline constexpr int kFaceBrandLogos = 508;

// ---- The result sheet on the key window, removed by this tag with any other view that carries it.
inline constexpr int kResultSheetTag = 700;

}  // namespace tarvo

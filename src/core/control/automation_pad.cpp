#include "core/control/automation_pad.h"

#include <variant>

namespace kestrelon {
namespace {

template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
// clang before 17 does not deduce an aggregate's template arguments by itself.
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

Result<Json> AutomationPad::handle(const PadRequest& request) {
    return std::visit(Overloaded{
                          [this](const PadConnect& connect) -> Result<Json> {
                              if (pad_)
                                  return fail(std::string(kPadAlreadyConnectedText));
                              pad_ = TRY(with_context(factory_(connect.name),
                                                      "Could not connect the automation pad"));
                              return Json(true);
                          },
                          [this](const PadSet& set) -> Result<Json> {
                              if (!pad_)
                                  return fail(std::string(kPadNotConnectedText));
                              for (const PadInputValue& input : set.inputs) {
                                  if (auto* button = std::get_if<ControllerButton>(&input.input))
                                      pad_->set_button(*button, input.value != 0.0f);
                                  else
                                      pad_->set_axis(std::get<ControllerAxis>(input.input),
                                                     input.value);
                              }
                              return Json(true);
                          },
                          [this](const PadDisconnect&) -> Result<Json> {
                              if (!pad_)
                                  return fail(std::string(kPadNotConnectedText));
                              pad_.reset();
                              return Json(true);
                          },
                      },
                      request);
}

} // namespace kestrelon

#pragma once
// While it lives, a modal dialog's exec() runs the given step instead of blocking: the step
// drives the dialog and either returns whether it accepted, or returns nothing and leaves the
// result to what the dialog's own buttons did (accept()/reject()).
#include <QDialog>
#include <functional>
#include <type_traits>
#include <utility>

#include "ui/widgets/Application.h"

namespace tvrtest {

class ModalScript {
public:
    template <class Step>
    explicit ModalScript(Step step) {
        previous_ = ui::widgets::SetModalRunner([step = std::move(step)](QDialog& d) mutable {
            if constexpr (std::is_void_v<std::invoke_result_t<Step&, QDialog&>>) {
                std::invoke(step, d);
                return d.result();
            } else {
                return std::invoke(step, d) ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
        });
    }
    ~ModalScript() { ui::widgets::SetModalRunner(std::move(previous_)); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

private:
    ui::widgets::ModalRunner previous_;
};

}  // namespace tvrtest

/*
 * Runs the write in a loop: a refusal is shown and ends it with 0, a written result returns its
 * id, and each question the operator accepts adds one more consent before the next try.
 */
#include "residents/askingwrite.h"

#include "ui/info.h"

int writeAsking(const std::function<ResidentResult(ResidentConsent)> &write, QWidget *parent)
{
    ResidentConsent consent;
    for (;;) {
        const ResidentResult result = write(consent);
        if (result.refusal != ResidentRefusal::None) {
            info(result.message(), parent);
            return 0;
        }
        if (result.written())
            return result.id;
        // Enter answers 取消: a third resident in a two-bed room only by choice.
        if (info(result.questionText, parent, InfoAnswer::Cancel) != InfoAnswer::Ok)
            return 0;
        // Any question other than namesake or mixed sex is taken as overbooking.
        if (result.question == ResidentResult::Question::Namesake)
            consent.namesake = true;
        else if (result.question == ResidentResult::Question::MixedSex)
            consent.mixedSex = true;
        else
            consent.overbooking = true;
    }
}

/*
 * Passes the refill of the inspection windows on, and deletes the chart's tool windows at the end.
 */
#include "gui/main/ToolForms.h"

#include "gui/main/Chi2Form.h"
#include "gui/main/ConversionForm.h"
#include "gui/main/InspectionForms.h"
#include "gui/main/SmoothForm.h"

namespace zorvik::gui {

void UpdateSpectrumToolForms(TRBSChart* Chart) { UpdateInspectionForms(Chart); }

void FreeSpectrumToolForms() {
  FreeInspectionForms();
  // Each pointer may be null, which delete ignores; resetting it keeps later null tests valid.
  delete SmoothForm;
  SmoothForm = nullptr;
  delete Chi2Form;
  Chi2Form = nullptr;
  delete ConversionForm;
  ConversionForm = nullptr;
}

}  // namespace zorvik::gui

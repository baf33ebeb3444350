/*
 * Draws a caption directly into the form's surface from the values current at that moment.
 * Property, caption and font changes all end in StartEffect, which asks for a frame through
 * UpdateLayer; the text itself is produced later, in Paint. Paint has two routes: at scale 1 it
 * uses the control's own font and bounds, at other scales a resized copy of the font and the
 * device bounds.
 */
#include "layers/text_layer_control.h"

#include "layers/layer_form.h"
#include "platform/components/class_info.h"
#include "platform/components/font.h"
#include "platform/windows/rect_math.h"

namespace layers {

const platform::ClassInfo& TCustomTextLayerControl::StaticClass() {
  using C = TCustomTextLayerControl;
  // No declared defaults: all three are always stored.
  static const platform::ClassInfo info =
      platform::ClassBuilder<C>("TCustomTextLayerControl", &TCustomLayerControl::StaticClass())
          .Enumeration("Alignment", &C::Alignment, &C::SetAlignment, {"taLeftJustify", "taRightJustify", "taCenter"})
          .Enumeration("Layout", &C::Layout, &C::SetLayout, {"tlTop", "tlCenter", "tlBottom"})
          .Enumeration("TextRendering", &C::TextRendering, &C::SetTextRendering,
                       {"trHintSystemDefault", "trHintSingleBitPerPixelGridFit", "trHintSingleBitPerPixel",
                        "trHintAntiAliasGridFit", "trHintAntiAlias", "trHintClearTypeGridFit"})
          .Build();
  return info;
}

// Alignment, Layout and TextRendering come from the parent's class info. Creatable is set here and
// not on the parent. Visible declares a default, true, which those three do not.
const platform::ClassInfo& TTextLayerControl::StaticClass() {
  using C = TTextLayerControl;
  using G = platform::TGraphicControl;
  static const platform::ClassInfo info =
      platform::ClassBuilder<C>("TTextLayerControl", &TCustomTextLayerControl::StaticClass())
          .Creatable()
          .String("Caption", &G::Caption, &G::SetCaption)
          .Boolean("DraggAble", &C::DraggAble, &C::SetDraggAble)
          .Object("Font", &G::Font)
          .Boolean("Visible", &G::Visible, &G::SetVisible, true)
          .Event<platform::TNotifyEvent>("OnClick", &G::OnClick)
          .Event<platform::TNotifyEvent>("OnDblClick", &G::OnDblClick)
          .Event<platform::TNotifyEvent>("OnMouseEnter", &C::OnMouseEnter)
          .Event<platform::TNotifyEvent>("OnMouseLeave", &C::OnMouseLeave)
          .Event<platform::TMouseEvent>("OnMouseDown", &G::OnMouseDown)
          .Event<platform::TMouseEvent>("OnMouseUp", &G::OnMouseUp)
          .Event<platform::TMouseMoveEvent>("OnMouseMove", &G::OnMouseMove)
          .Build();
  return info;
}

// The field is stored before the frame is requested, so the frame is drawn with the new value.
// Setting the same value again costs no frame.
void TCustomTextLayerControl::SetAlignment(imaging::TAlignment Value) {
  if (platform::SetField(FAlignment, Value)) StartEffect();
}

void TCustomTextLayerControl::SetLayout(imaging::TTextLayout Value) {
  if (platform::SetField(FLayout, Value)) StartEffect();
}

void TCustomTextLayerControl::SetTextRendering(imaging::TTextRendering Value) {
  if (platform::SetField(FTextRendering, Value)) StartEffect();
}

void TCustomTextLayerControl::StartEffect() { UpdateLayer(); }

void TCustomTextLayerControl::Paint() {
  TCustomLayerForm* form = LayerForm();
  // The form is tested for null first, since the control may stand on no layer form, and the lines
  // below use it.
  if (!form || !form->Active() || !Visible()) return;
  const platform::TRect clip = form->PaintClip();
  // The clip is compared with the device bounds, not the logical ones. A control spanning 0 to 100
  // across is skipped when the clip runs from 200 to 300, which saves rendering text that could
  // not show.
  if (platform::IsEmptyRect(platform::IntersectRects(DeviceBounds(), clip))) return;
  if (form->Scale() == 1.0) {
    imaging::DrawString(form->Surface(), Caption(), *Font(), FAlignment, FLayout, FTextRendering, BoundsRect(),
                        AlphaValue(), clip);
    return;
  }
  // Rendered at the screen's resolution: the font's height in device pixels.
  platform::TFont font;
  // Works on a copy: scaling the control's own font would change its published property, and the
  // next frame would scale it again, at 1.5 from 20 to 30 and then to 45. The height is set after
  // Assign, which would otherwise overwrite it.
  font.Assign(Font());
  font.SetHeight(platform::DeviceCoordinate(Font()->Height(), form->Scale()));
  // The enlarged font goes with the device bounds, so that alignment and layout are worked out in
  // the same pixels as the glyphs.
  imaging::DrawString(form->Surface(), Caption(), font, FAlignment, FLayout, FTextRendering, DeviceBounds(),
                      AlphaValue(), clip);
}

}  // namespace layers

// The process-wide event bus. See CGlobalBroadcastImpl.h for lifetime and threads.
//
// Usage:
//     CGlobalBroadcast::InitInstance(this);
//     CGlobalBroadcast::ConnectListEvent(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST, this,
//         std::bind(&ViewContainerWidget::slot_show_graph, this, std::placeholders::_1));
//     CGlobalBroadcast::PostListEvent(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST, list);
#pragma once

#include "CGlobalBroadcastImpl.h"

// The three enums are numbered independently, and each value is a key into the table of its own
// family.
struct BroadcastEvent {
    enum VoidEvent {
        CUSTOM_EVENT_VOID = 0,
        CUSTOM_EVENT_SAVE_USER_CONFIG = 1,
        CUSTOM_EVENT_READ_USER_CONFIG = 2,
        CUSTOM_EVENT_REFRESH_PARAM = 3,
        CUSTOM_EVENT_SAVE_DEVICE_ALL_PHOTO = 4,
    };
    enum VariantEvent {
        CUSTOM_EVENT_VARIANT = 0,
        CUSTOM_EVENT_ENABLE_BUTTON = 1,
        CUSTOM_EVENT_CLOSE_DEPTH_RGB = 2,
    };
    enum ListEvent {
        CUSTOM_EVENT_VARIANT_LIST = 0,
        CUSTOM_EVENT_LOG_LIST = 1,
        CUSTOM_EVENT_SHOW_GRAPH_LIST = 2,
        CUSTOM_EVENT_CLOSE_GRAPH_LIST = 3,
        CUSTOM_EVENT_SET_SWITCH_STATE_LIST = 4,
    };
};

class CGlobalBroadcast;
// Including files do not instantiate the template themselves; they link to the single
// instantiation, and so to the single s_instance pointer.
extern template class CGlobalBroadcastImpl<CGlobalBroadcast, BroadcastEvent>;

// Each signal below is the target of one table entry. Its parameter type must match VoidSignal,
// VariantSignal or ListSignal exactly, or its address cannot be stored in that table.
class CGlobalBroadcast : public CGlobalBroadcastImpl<CGlobalBroadcast, BroadcastEvent> {
    Q_OBJECT
public:
    explicit CGlobalBroadcast(QObject* parent = nullptr);
    ~CGlobalBroadcast() override;

    // Test-only: destroy the bus (whatever its parent) so that the next InitInstance makes a new one.
    static void ResetForTests();

signals:
    void custom_event_void();
    void custom_event_save_user_config_void();
    void custom_event_read_user_config_void();
    void custom_event_refresh_param_void();
    void custom_event_save_device_all_photo_void();

    // Takes QVariant by value to match VariantSignal, void (T::*)(QVariant).
    void custom_event_variant(QVariant data);
    void custom_event_enable_button_variant(QVariant data);
    void custom_event_close_depth_rgb_variant(QVariant data);

    // Takes QVariantList by value to match ListSignal.
    void custom_event_variant_list(QVariantList data);
    void custom_event_variant_log_list(QVariantList data);
    void custom_event_variant_show_graph_list(QVariantList data);
    void custom_event_variant_close_graph_list(QVariantList data);
    void custom_event_variant_set_switch_state_list(QVariantList data);

protected:
    // These overrides run from this class's own constructor, so they fill the tables before the
    // instance pointer is set.
    void RegisterVoidEvents() override;
    void RegisterVariantEvents() override;
    void RegisterListEvents() override;
};

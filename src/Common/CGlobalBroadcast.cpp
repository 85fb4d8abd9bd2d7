/*
 * Defines the one instance pointer and the one instantiation of the bus template, and fills the
 * bus's three id-to-signal tables in its constructor. InitInstance assigns the pointer only after
 * `new` returns, so the tables are complete before any post or connect can find the bus; until
 * then those calls see a null instance and do nothing.
 */
#include "CGlobalBroadcast.h"

// The one definition of the instance pointer: the header declares the instantiation extern, so
// every library and test binary shares this one pointer.
template <typename T, typename E>
T* CGlobalBroadcastImpl<T, E>::s_instance = nullptr;
// Explicit instantiation definition matching the `extern template` in the header: the template's
// members, s_instance among them, are emitted here and nowhere else.
template class CGlobalBroadcastImpl<CGlobalBroadcast, BroadcastEvent>;

CGlobalBroadcast::CGlobalBroadcast(QObject* parent)
    : CGlobalBroadcastImpl<CGlobalBroadcast, BroadcastEvent>(parent)
{
    // The tables are filled here, in the derived constructor, because calls made from the base
    // constructor would not reach these overrides.
    RegisterVoidEvents();
    RegisterVariantEvents();
    RegisterListEvents();
}

CGlobalBroadcast::~CGlobalBroadcast() = default;

void CGlobalBroadcast::ResetForTests()
{
    // With no bus, Instance() is null and the delete does nothing; a deleted bus also leaves its
    // Qt parent's children, so the parent never deletes it again.
    delete Instance();  // the base destructor resets the instance pointer
}

void CGlobalBroadcast::RegisterVoidEvents()
{
    // Keys are the enum values as int. Each family has its own table, so equal values in different
    // enums (CUSTOM_EVENT_VOID and CUSTOM_EVENT_VARIANT are both 0) cannot collide; inserting the
    // same id again replaces the earlier signal.
    m_voidTable.insert(BroadcastEvent::CUSTOM_EVENT_VOID, &CGlobalBroadcast::custom_event_void);
    m_voidTable.insert(BroadcastEvent::CUSTOM_EVENT_SAVE_USER_CONFIG,
                       &CGlobalBroadcast::custom_event_save_user_config_void);
    m_voidTable.insert(BroadcastEvent::CUSTOM_EVENT_READ_USER_CONFIG,
                       &CGlobalBroadcast::custom_event_read_user_config_void);
    m_voidTable.insert(BroadcastEvent::CUSTOM_EVENT_REFRESH_PARAM,
                       &CGlobalBroadcast::custom_event_refresh_param_void);
    m_voidTable.insert(BroadcastEvent::CUSTOM_EVENT_SAVE_DEVICE_ALL_PHOTO,
                       &CGlobalBroadcast::custom_event_save_device_all_photo_void);
}

void CGlobalBroadcast::RegisterVariantEvents()
{
    m_variantTable.insert(BroadcastEvent::CUSTOM_EVENT_VARIANT,
                          &CGlobalBroadcast::custom_event_variant);
    m_variantTable.insert(BroadcastEvent::CUSTOM_EVENT_ENABLE_BUTTON,
                          &CGlobalBroadcast::custom_event_enable_button_variant);
    m_variantTable.insert(BroadcastEvent::CUSTOM_EVENT_CLOSE_DEPTH_RGB,
                          &CGlobalBroadcast::custom_event_close_depth_rgb_variant);
}

void CGlobalBroadcast::RegisterListEvents()
{
    // An id left out of a table is reported as unbound when posted, and connecting to it returns
    // an empty connection.
    m_listTable.insert(BroadcastEvent::CUSTOM_EVENT_VARIANT_LIST,
                       &CGlobalBroadcast::custom_event_variant_list);
    m_listTable.insert(BroadcastEvent::CUSTOM_EVENT_LOG_LIST,
                       &CGlobalBroadcast::custom_event_variant_log_list);
    m_listTable.insert(BroadcastEvent::CUSTOM_EVENT_SHOW_GRAPH_LIST,
                       &CGlobalBroadcast::custom_event_variant_show_graph_list);
    m_listTable.insert(BroadcastEvent::CUSTOM_EVENT_CLOSE_GRAPH_LIST,
                       &CGlobalBroadcast::custom_event_variant_close_graph_list);
    m_listTable.insert(BroadcastEvent::CUSTOM_EVENT_SET_SWITCH_STATE_LIST,
                       &CGlobalBroadcast::custom_event_variant_set_switch_state_list);
}

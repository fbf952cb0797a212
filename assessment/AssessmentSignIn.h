#pragma once

class BaseViewController;

// True while a user is signed in; otherwise pushes the sign-in screen with `screen` as its
// delegate, so that the person can repeat the action afterwards. Main thread.
bool signedInOrAskSignIn(BaseViewController& screen);

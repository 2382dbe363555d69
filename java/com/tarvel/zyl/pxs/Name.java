package com.tarvel.zyl.pxs;

/**
 * A name as the library reports it. Cultures are culture numbers (-1 not
 * given); culture sets hold bit n for culture n. For an organisation,
 * {@code originalSurname} holds the whole name in its original script.
 */
public record Name(int category, int nameCulture, int surnameCulture, int givenNameCulture, long nameCultureSet,
        long surnameCultureSet, long givenNameCultureSet, String fullName, String surname, String givenName,
        String givenNameTaq, String surnameTaq, String originalSurname, String originalGivenName, int scriptType) {
    public static final int UNKNOWN = 0;
    public static final int PERSONAL = 1;
    public static final int ORGANIZATION = 2;
    public static final int BOTH = 3;

    /** A person by surname and given name; cultures are left to the service to decide. */
    public static Name person(String surname, String givenName) {
        return new Name(PERSONAL, -1, -1, -1, 0, 0, 0, "", surname, givenName, "", "", "", "", 0);
    }

    /** An organisation by its whole name. */
    public static Name organization(String fullName) {
        return new Name(ORGANIZATION, -1, -1, -1, 0, 0, 0, fullName, "", "", "", "", "", "", 0);
    }
}
